/*
 * Turns Windows-style port settings into Linux device paths and opens serial ports with them.
 * readPortSettings gathers a section's values, serialPortDevice and parallelPortDevice resolve the
 * name through numberAfter and mapped, and openSerialPort opens the resolved device and then
 * applies the line settings.
 */
#include "common/platform/ports.h"

#include "common/keys/port.h"
#include "common/profile.h"

#include <QSerialPort>

namespace tev {

PortSettings readPortSettings(const Profile &p, QStringView section)
{
    PortSettings s;
    s.port = p.read(section, keys::port::PORT);
    s.baud = p.read(section, keys::port::BAUD);
    s.dataBits = p.read(section, keys::port::DATENBITS);
    s.parity = p.read(section, keys::port::PARITY);
    s.stopBits = p.read(section, keys::port::STOPBITS);
    return s;
}

} // namespace tev

namespace tev::platform {
namespace {

// Trims the setting, drops the prefix if it is there in any case, and parses the rest: "com3"
// gives 3 and "7" gives 7, while "COM0", "NONE" or "COM16" against a highest of 15 give 0.
int numberAfter(QStringView setting, QStringView prefix, int highest)
{
    QStringView rest = setting.trimmed();
    if (rest.startsWith(prefix, Qt::CaseInsensitive))
        rest = rest.sliced(prefix.size());
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok && n >= 1 && n <= highest ? n : 0;
}

// Looks up e.g. COM3 in section PORTS of ports.ini; a value that does not start with '/' is passed
// over in favour of the fallback.
QString mapped(const Profile &profile, QStringView prefix, int n, const QString &fallback)
{
    const QString device =
        profile.readFile(u"ports.ini", u"PORTS", QString(prefix.toString() + QString::number(n)), fallback);
    return device.startsWith(u'/') ? device : fallback;
}

} // namespace

int comPortNumber(QStringView setting) { return numberAfter(setting, u"COM", 15); }

QString serialPortDevice(const Profile &profile, QStringView setting)
{
    if (setting.startsWith(u'/'))
        return setting.toString();
    const int n = comPortNumber(setting);
    if (n == 0)
        return {};
    // COM numbers count from 1 but ttyS devices from 0, so COM3 without a mapping gives
    // /dev/ttyS2.
    return mapped(profile, u"COM", n, QStringLiteral("/dev/ttyS%1").arg(n - 1));
}

namespace {

// Only the exact uppercase letters E, O, M and S are recognised; any other text, "N" or an empty
// string among them, gives no parity.
QSerialPort::Parity parityOf(QStringView p)
{
    if (p == u"E")
        return QSerialPort::EvenParity;
    if (p == u"O")
        return QSerialPort::OddParity;
    if (p == u"M")
        return QSerialPort::MarkParity;
    if (p == u"S")
        return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

} // namespace

bool openSerialPort(QSerialPort &port, const Profile &profile, const PortSettings &s)
{
    const QString device = serialPortDevice(profile, s.port);
    if (device.isEmpty())
        return false;
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.setBaudRate(s.baud);
    port.setParity(parityOf(s.parity));
    // Data bits outside 5..8 fall back to 8, and any stop-bit count other than 2 gives one stop
    // bit.
    port.setDataBits(s.dataBits >= 5 && s.dataBits <= 8 ? QSerialPort::DataBits(s.dataBits) : QSerialPort::Data8);
    port.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // Drops input already buffered on the port, so the caller reads only what arrives after
    // opening.
    port.clear(QSerialPort::Input);
    return true;
}

QString parallelPortDevice(const Profile &profile, QStringView setting)
{
    if (setting.startsWith(u'/'))
        return setting.toString();
    const int n = numberAfter(setting, u"LPT", 3);
    if (n == 0)
        return {};
    return mapped(profile, u"LPT", n, QStringLiteral("/dev/parport%1").arg(n - 1));
}

} // namespace tev::platform
