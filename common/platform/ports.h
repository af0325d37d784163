#pragma once
// Windows port names on Linux. "COM1".."COM15" map to devices through
// ports.ini in the program folder (section PORTS, e.g. COM3=/dev/ttyUSB0),
// by default /dev/ttyS<n-1>; a setting that already is a device path is used
// as it is. "LPT1".."LPT3" map to /dev/parport<n-1> (ports.ini may name
// another). Anything else ("NONE", "", "COM0") is no port: an empty result.
#include <QString>
#include <QStringView>

class QSerialPort;

namespace tev {
class Profile;

// A serial port's settings as the host keeps them (sections TRX, SAMS, PR-TNC).
struct PortSettings {
    QString port;   // "COM3", a device path, or "NONE"
    int baud = 9600, dataBits = 8;
    QString parity;
    int stopBits = 1;
};
PortSettings readPortSettings(const Profile &profile, QStringView section);

namespace platform {

QString serialPortDevice(const Profile &profile, QStringView setting);
QString parallelPortDevice(const Profile &profile, QStringView setting);

// The port number of "COM7" or "7" (1..15), else 0.
int comPortNumber(QStringView setting);

// Opens the port named by settings.port with its line settings, no
// handshaking, the input emptied. False when there is no such port or it
// cannot be opened.
bool openSerialPort(QSerialPort &port, const Profile &profile, const PortSettings &settings);

} // namespace platform
} // namespace tev
