#pragma once
// TVicLPT — the parallel port with the properties the keyer uses:
// CurrentLPT among NumLPTs ports, Active (the port opened and claimed for us
// alone), CurrentLptMode, and Pin(1..17) read and written as the level at
// the connector. On Linux it is ppdev (/dev/parport<n-1>, or what ports.ini
// names for "LPT<n>"), through a small register interface so that tests
// give a fake.
//
// Pins and registers (a standard port):
//   data    pins 2-9 = D0-D7
//   control pin 1 = C0 (inverted), 14 = C1 (inverted), 16 = C2, 17 = C3 (inverted)
//   status  pin 15 = S3, 13 = S4, 12 = S5, 10 = S6, 11 = S7 (inverted)
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tev {

// The three registers of one opened port.
class ParallelRegisters {
public:
    virtual ~ParallelRegisters() = default;
    virtual void writeData(quint8 v) = 0;
    virtual quint8 readData() = 0;
    virtual void writeControl(quint8 v) = 0;
    virtual quint8 readControl() = 0;
    virtual quint8 readStatus() = 0;
};

// Which connector pin is which register bit.
struct PinBit {
    enum Register { Data, Control, Status, None } reg;
    int bit;
    bool inverted;
};
PinBit pinBit(int pin);

class TVicLPT {
public:
    // Opens the device of port n (1..3) for this process alone; nothing when
    // there is no such port or another program holds it.
    using Opener = std::function<std::unique_ptr<ParallelRegisters>(int n)>;
    // ports: how many ports the machine has (LPT1 .. LPTn exist).
    TVicLPT(int ports, Opener open);
    // The machine's ports through ppdev: device(n) names port n's device.
    static TVicLPT onPpdev(const std::function<QString(int n)> &device);

    int NumLPTs() const { return m_ports; }
    int CurrentLPT() const { return m_current; }
    void setCurrentLPT(int n);    // ignored outside 1..NumLPTs
    int Active() const { return m_registers ? 1 : 0; }
    void setActive(int on);       // non-zero: open and claim the current port; 0: release it
    int CurrentLptMode() const { return m_mode; }
    void setCurrentLptMode(int mode) { m_mode = mode; }
    // The level at a pin (1..17); false when not active or no such pin.
    bool Pin(int pin) const;
    void setPin(int pin, bool high);

private:
    int m_ports;
    Opener m_open;
    int m_current = 1;
    int m_mode = 0;
    std::unique_ptr<ParallelRegisters> m_registers;
};

} // namespace tev
