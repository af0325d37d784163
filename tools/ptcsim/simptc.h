#pragma once
// A PTC-II multimode controller in terminal mode, as SCS documents it for a
// terminal program: ESC starts a command that CR ends; other characters are
// text for the transmitter, queued while receiving; Ctrl-Y (25) switches to
// transmit, Ctrl-D (4) back to receive once the queue has gone out (CLR
// empties the queue). With status reporting on ("ST 2") it sends a status
// byte when its transmit state changes (208 receive, 216 transmit: value 8
// is the transmitter). The "air" is a loopback: what it transmits comes
// back as received text, and a scripted station can call CQ. Written from
// the controller's documentation, not from any terminal program.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ptcsim {

class SimPtc {
public:
    static constexpr quint8 kReceiveStatus = 208, kTransmitStatus = 216;

    // Bytes from the terminal; returns what the controller sends back at once.
    QByteArray feed(const QByteArray &bytes);
    // Time passes (ms): the queue goes out at the baud rate, sent text comes
    // back from the air; returns received text and status bytes.
    QByteArray advance(std::int64_t ms);
    // Another station's text on the air (received while not transmitting).
    void onAir(const QByteArray &text) { m_air += text; }

    bool transmitting() const { return m_transmitting; }
    int statusMode() const { return m_statusMode; }
    const QByteArray &queue() const { return m_queue; }
    QStringList takeLines();

private:
    void runCommand(const QString &c, QByteArray &out);
    void setTransmitting(bool on, QByteArray &out);

    bool m_inCommand = false;
    QByteArray m_command;
    QByteArray m_queue;    // text waiting for the transmitter
    QByteArray m_air;      // text coming in from the air
    bool m_transmitting = false, m_receiveWhenSent = false;
    int m_statusMode = 0;
    int m_baud = 45;
    std::int64_t m_charMs = 0;   // time left of the character on its way
    QStringList m_lines;
};

} // namespace ptcsim
