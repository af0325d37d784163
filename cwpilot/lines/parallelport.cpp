#include "cwpilot/lines/parallelport.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tev {
namespace {

// ppdev: the port claimed exclusively while open.
class PpdevRegisters final : public ParallelRegisters {
public:
    explicit PpdevRegisters(int fd) : m_fd(fd) {}
    ~PpdevRegisters() override
    {
        ::ioctl(m_fd, PPRELEASE);
        ::close(m_fd);
    }
    void writeData(quint8 v) override { ::ioctl(m_fd, PPWDATA, &v); }
    quint8 readData() override { return read(PPRDATA); }
    void writeControl(quint8 v) override { ::ioctl(m_fd, PPWCONTROL, &v); }
    quint8 readControl() override { return read(PPRCONTROL); }
    quint8 readStatus() override { return read(PPRSTATUS); }

private:
    quint8 read(unsigned long request)
    {
        unsigned char v = 0;
        ::ioctl(m_fd, request, &v);
        return v;
    }
    int m_fd;
};

std::unique_ptr<ParallelRegisters> openPpdev(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // For us alone: another program keying the same port would garble both.
    if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PpdevRegisters>(fd);
}

} // namespace

PinBit pinBit(int pin)
{
    if (pin >= 2 && pin <= 9)
        return {PinBit::Data, pin - 2, false};
    switch (pin) {
    case 1: return {PinBit::Control, 0, true};
    case 14: return {PinBit::Control, 1, true};
    case 16: return {PinBit::Control, 2, false};
    case 17: return {PinBit::Control, 3, true};
    case 15: return {PinBit::Status, 3, false};
    case 13: return {PinBit::Status, 4, false};
    case 12: return {PinBit::Status, 5, false};
    case 10: return {PinBit::Status, 6, false};
    case 11: return {PinBit::Status, 7, true};
    default: return {PinBit::None, 0, false};
    }
}

TVicLPT::TVicLPT(int ports, Opener open) : m_ports(ports), m_open(std::move(open)) {}

TVicLPT TVicLPT::onPpdev(const std::function<QString(int)> &device)
{
    // The ports that are there, from LPT1 on.
    int ports = 0;
    while (ports < 3 && QFileInfo::exists(device(ports + 1)))
        ++ports;
    return TVicLPT(ports, [device](int n) { return openPpdev(device(n)); });
}

void TVicLPT::setCurrentLPT(int n)
{
    if (n >= 1 && n <= m_ports)
        m_current = n;
}

void TVicLPT::setActive(int on)
{
    if (!on) {
        m_registers.reset();
        return;
    }
    if (!m_registers && m_current >= 1 && m_current <= m_ports)
        m_registers = m_open(m_current);
}

bool TVicLPT::Pin(int pin) const
{
    if (!m_registers)
        return false;
    const PinBit b = pinBit(pin);
    quint8 v = 0;
    switch (b.reg) {
    case PinBit::Data: v = m_registers->readData(); break;
    case PinBit::Control: v = m_registers->readControl(); break;
    case PinBit::Status: v = m_registers->readStatus(); break;
    case PinBit::None: return false;
    }
    return bool((v >> b.bit) & 1) != b.inverted;
}

void TVicLPT::setPin(int pin, bool high)
{
    if (!m_registers)
        return;
    const PinBit b = pinBit(pin);
    const bool bitSet = high != b.inverted;
    auto update = [&](quint8 v) { return quint8(bitSet ? (v | (1u << b.bit)) : (v & ~(1u << b.bit))); };
    if (b.reg == PinBit::Data)
        m_registers->writeData(update(m_registers->readData()));
    else if (b.reg == PinBit::Control)
        m_registers->writeControl(update(m_registers->readControl()));
    // Status pins are inputs.
}

} // namespace tev
