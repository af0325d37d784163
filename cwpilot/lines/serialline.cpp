#include "cwpilot/lines/serialline.h"

#include "common/logging.h"

#include <QFile>
#include <QSerialPort>

#include <mutex>

#include <sys/stat.h>

namespace tev {
namespace {

class QtSerialLine final : public SerialLine {
public:
    QtSerialLine()
    {
        // A device that goes away (a USB keyer unplugged) leaves a port that
        // is readable for ever: closed at once, or the event loop spins on it.
        // A hung-up line reads end-of-file, which Qt reports by the errno
        // of whatever failed last (a modem-line ioctl on a port without
        // them, say): a read error of any kind closes it; supervision opens
        // it again while the device is there.
        QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port, [this](QSerialPort::SerialPortError e) {
            if ((e != QSerialPort::ResourceError && e != QSerialPort::ReadError) || !m_port.isOpen())
                return;
            qCWarning(lcKeyer) << "the keyer's port" << m_port.portName() << "went away:" << m_port.errorString();
            QMetaObject::invokeMethod(&m_port, [this] {
                std::lock_guard lock(m_mutex);
                m_port.close();
            }, Qt::QueuedConnection);
        });
    }
    bool open(const Profile &profile, const PortSettings &settings) override
    {
        std::lock_guard lock(m_mutex);
        m_device = QFile::encodeName(platform::serialPortDevice(profile, settings.port));
        return platform::openSerialPort(m_port, profile, settings);
    }
    bool closeIfGone() override
    {
        std::lock_guard lock(m_mutex);
        struct stat there, held;
        if (!m_port.isOpen() || m_port.handle() < 0 || ::fstat(int(m_port.handle()), &held) != 0)
            return false;
        if (::stat(m_device.constData(), &there) == 0 && there.st_rdev == held.st_rdev)
            return false;
        qCWarning(lcKeyer) << "the keyer's device" << m_device << "is gone";
        m_port.close();
        return true;
    }
    bool isOpen() const override { return m_port.isOpen(); }
    // The sender's thread keys the lines while the port may be closed here.
    bool setDtr(bool on) override
    {
        std::lock_guard lock(m_mutex);
        return m_port.isOpen() && m_port.setDataTerminalReady(on);
    }
    bool setRts(bool on) override
    {
        std::lock_guard lock(m_mutex);
        return m_port.isOpen() && m_port.setRequestToSend(on);
    }
    void write(const QByteArray &bytes) override
    {
        if (!m_port.isOpen())
            return;
        m_port.write(bytes);
        m_port.flush();
    }
    QByteArray readAll() override
    {
        if (!m_port.isOpen())
            return {};
        m_port.waitForReadyRead(0);   // what the driver holds, without waiting for more
        return m_port.readAll();
    }
    void close() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_port.isOpen())
            return;
        m_port.flush();   // what is still ours goes to the driver, which sends it after the close
        m_port.close();
    }

private:
    QSerialPort m_port;
    QByteArray m_device;
    std::mutex m_mutex;
};

} // namespace

std::unique_ptr<SerialLine> makeSerialLine() { return std::make_unique<QtSerialLine>(); }

} // namespace tev
