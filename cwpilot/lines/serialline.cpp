#include "cwpilot/lines/serialline.h"

#include <QSerialPort>

namespace tev {
namespace {

class QtSerialLine final : public SerialLine {
public:
    bool open(const Profile &profile, const PortSettings &settings) override
    {
        return platform::openSerialPort(m_port, profile, settings);
    }
    bool isOpen() const override { return m_port.isOpen(); }
    void setDtr(bool on) override { m_port.setDataTerminalReady(on); }
    void setRts(bool on) override { m_port.setRequestToSend(on); }
    void write(const QByteArray &bytes) override
    {
        m_port.write(bytes);
        m_port.flush();
    }
    QByteArray readAll() override
    {
        m_port.waitForReadyRead(0);   // what the driver holds, without waiting for more
        return m_port.readAll();
    }
    void close() override
    {
        if (!m_port.isOpen())
            return;
        m_port.waitForBytesWritten(200);
        m_port.close();
    }

private:
    QSerialPort m_port;
};

} // namespace

std::unique_ptr<SerialLine> makeSerialLine() { return std::make_unique<QtSerialLine>(); }

} // namespace tev
