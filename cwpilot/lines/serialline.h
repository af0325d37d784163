#pragma once
// SerialLine — the keyer's serial port: DTR keys CW and RTS switches PTT on
// a plain port; a WinKeyer takes bytes and answers with bytes. An interface,
// because modem lines cannot be driven on this machine's pseudo-terminals:
// tests give a fake that records the line changes.
#include "common/platform/ports.h"

#include <QByteArray>

#include <memory>

namespace tev {

class Profile;

class SerialLine {
public:
    virtual ~SerialLine() = default;
    virtual bool open(const Profile &profile, const PortSettings &settings) = 0;
    virtual bool isOpen() const = 0;
    // False when the line could not be switched (a port without modem lines).
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual QByteArray readAll() = 0;
    // Waits (up to a moment) until what was written has left, then closes.
    // A port whose device went away (unplugged) closes itself: isOpen()
    // turns false and it may be opened again.
    virtual void close() = 0;
    // Closes a port whose device is no longer at its place (unplugged, or
    // another device there now); true when it did.
    virtual bool closeIfGone() { return false; }
};

// The port through Qt SerialPort.
std::unique_ptr<SerialLine> makeSerialLine();

} // namespace tev
