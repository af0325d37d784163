#pragma once
// TncLink — Responsibilities: the packet-radio TNC on the serial port of
// PR-TNC: opening it with its line settings (RTS on, DTR off), putting the
// TNC into WA8DED host mode or terminal mode (PR-TNC/MODE) and sending the
// start commands INI-1..30; the closing commands DEINI-1..30; commands and
// text in the mode's framing; the received lines.
// Collaborations: the profile (PR-TNC keys); TncAssembler for the lines; the
// window shows the lines and the status. The digital terminal's PTC-II uses
// the same framing.
#include "common/platform/ports.h"
#include "sidecar/cluster/sources.h"

#include <QObject>
#include <QSerialPort>

namespace tev {

class Profile;

namespace cluster {

class TncLink final : public QObject {
    Q_OBJECT
public:
    explicit TncLink(const Profile &profile);

    enum class Opening { NoPort, Failed, Opened };
    // Opens the port and starts the TNC; opened() comes before the start
    // commands, each of which is announced by status().
    Opening open();
    // The closing commands, then the port is closed.
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    bool terminalMode() const { return m_terminalMode; }
    const PortSettings &line() const { return m_line; }

    // A command for the TNC itself, in the mode's framing.
    void sendCommand(const QString &command);
    // Text for the channel (a line typed, a macro, a spot command).
    void sendText(const QString &text);

Q_SIGNALS:
    void opened();
    void status(const QString &text);
    void lineReceived(const QString &line);

private:
    void send(QByteArrayView bytes);
    // A command in the mode's framing; in terminal mode the TNC is first put
    // into command mode with intoCommandMode.
    void sendFramed(const QString &command, QByteArrayView intoCommandMode);

    const Profile &m_profile;
    QSerialPort m_port;
    PortSettings m_line;
    TncAssembler m_lines{false};
    bool m_terminalMode = false;
};

} // namespace cluster
} // namespace tev
