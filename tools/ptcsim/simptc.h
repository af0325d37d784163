#pragma once
// A PTC-II multimode controller in terminal mode, as SCS's manual documents
// it for a terminal program (PTC-IIex manual, chapter 6 "Commands"):
// - ESC (ESCchr) starts a command that CR ends; the controller answers with
//   its "cmd: " prompt. Other characters are converse text for the
//   transmitter, typed ahead while receiving.
// - BAudot n switches to RTTY and answers ">>> BAUDOT--RTTY RECEPTION ACTIVE
//   -- SPEED: n BD <<<" (6.9); PSKTerm to PSK31; DD back to standby; CLR
//   empties the transmit buffer; Version shows the version line (6.105).
// - The CHANGEOVER character (CHOchr, default 25, Ctrl-Y) switches to
//   transmit; the QRT character (QRTChr, 4 here, Ctrl-D) back to receive
//   once the buffer has gone out (6.19, 6.9). Each changeover rings BEL (7)
//   to the terminal while CHOBell is 1, its default (6.18).
// - STatus (6.90): RS (30) from the terminal asks for the status; the
//   answer, and with ST 2 every change of the status on its own, is RS and
//   the status byte: bit 7 always 1, bits 6-4 the mode (000 standby, 101
//   RTTY/CW; the table has no PSK31 entry, RTTY/CW's is used), bit 3 the
//   direction (1 while the controller sends), bits 2-0 the state (010
//   TRAFFIC while text goes out, 011 IDLE). ST 0 and ST 1 answer only when
//   asked.
// The "air" is a loopback: what it transmits comes back as received text,
// and a scripted station can call CQ. Written from the controller's
// documentation, not from any terminal program.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ptcsim {

class SimPtc {
public:
    static constexpr char kStatusHeader = 30;   // RS
    static constexpr quint8 kModeStandby = 0, kModeRttyCw = 5;
    static constexpr quint8 kStateTraffic = 2, kStateIdle = 3;

    // Bytes from the terminal; returns what the controller sends back at once.
    QByteArray feed(const QByteArray &bytes);
    // Time passes (ms): the buffer goes out at the baud rate, sent text comes
    // back from the air; returns received text and statuses.
    QByteArray advance(std::int64_t ms);
    // Another station's text on the air (received while not transmitting).
    void onAir(const QByteArray &text) { m_air += text; }

    bool transmitting() const { return m_transmitting; }
    int statusMode() const { return m_statusMode; }
    const QByteArray &queue() const { return m_queue; }
    quint8 statusByte() const;
    QStringList takeLines();

private:
    void runCommand(const QString &c, QByteArray &out);
    void setTransmitting(bool on, QByteArray &out);
    // With ST 2, the status when it changed since it was last sent.
    void statusChange(QByteArray &out);

    bool m_inCommand = false;
    QByteArray m_command;
    QByteArray m_queue;    // text waiting for the transmitter
    QByteArray m_air;      // text coming in from the air
    bool m_transmitting = false, m_receiveWhenSent = false;
    int m_statusMode = 1;   // STatus's default
    bool m_bell = true;     // CHOBell's default
    char m_changeover = 25, m_qrt = 4;
    quint8 m_mode = kModeStandby;
    quint8 m_lastStatus = 0;
    int m_baud = 45;
    std::int64_t m_charMs = 0;   // time left of the character on its way
    QStringList m_lines;
};

} // namespace ptcsim
