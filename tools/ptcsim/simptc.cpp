/*
 * Simulates a controller in terminal mode, driven by two calls. feed() parses host bytes: an ESC
 * starts a command that runs at CR, the status character asks for a status byte, the changeover
 * and QRT characters switch transmission, and anything else is queued for keying. advance(ms)
 * plays out time: it keys queued characters at the baud rate while transmitting and otherwise
 * delivers text from m_air. Both return the bytes for the host and end with statusChange, and
 * takeLines() hands over the report lines gathered meanwhile.
 */
#include "tools/ptcsim/simptc.h"

#include <algorithm>

namespace ptcsim {

QStringList SimPtc::takeLines()
{
    QStringList l;
    l.swap(m_lines);
    return l;
}

quint8 SimPtc::statusByte() const
{
    // Traffic is reported only while keying is still pending; a transmitter with an empty queue
    // reads as idle.
    const quint8 state = m_transmitting && !m_queue.isEmpty() ? kStateTraffic : kStateIdle;
    return quint8(0x80 | (m_mode << 4) | (m_transmitting ? 0x08 : 0) | state);
}

void SimPtc::statusChange(QByteArray &out)
{
    // Status is pushed unasked only in status mode 2, and only when the byte differs from the last
    // one sent.
    if (m_statusMode != 2 || statusByte() == m_lastStatus)
        return;
    m_lastStatus = statusByte();
    out.append(kStatusHeader).append(char(m_lastStatus));
}

void SimPtc::setTransmitting(bool on, QByteArray &out)
{
    if (on == m_transmitting)
        return;
    m_transmitting = on;
    m_lines << (on ? QStringLiteral("transmit") : QStringLiteral("receive"));
    if (m_bell)
        out.append(char(7));
    statusChange(out);
}

void SimPtc::runCommand(const QString &c, QByteArray &out)
{
    m_lines << QStringLiteral("cmd %1").arg(c);
    const QStringList w = c.simplified().split(u' ', Qt::SkipEmptyParts);
    const QString name = w.value(0).toUpper();
    const int argument = w.value(1).toInt();
    // Commands may be shortened to their capital letters (BAudot: BAU, Bau).
    auto is = [&](const char *full, int shortest) {
        // The name must reach the shortest length and be a prefix of the full name: "BAU" matches
        // BAUDOT, but "B" does not. The first match in the chain wins, so "CHO" is CHOCHR and
        // "CHOB" is CHOBELL.
        return name.size() >= shortest && QString::fromLatin1(full).startsWith(name);
    };
    if (name.isEmpty()) {
    } else if (is("CLR", 3)) {
        m_queue.clear();
    } else if (is("STATUS", 2) && w.size() > 1) {
        m_statusMode = std::clamp(argument, 0, 2);
        // statusByte always has bit 0x80 set, so it never equals 0 and the next statusChange is
        // sure to report.
        m_lastStatus = 0;   // ST 2 reports the status as it is now
    } else if (is("BAUDOT", 2) && w.size() > 1) {
        // Non-numeric arguments read as 0 and are clamped. The 20..300 range keeps the divisor in
        // advance() nonzero.
        m_baud = std::clamp(argument, 20, 300);
        m_mode = kModeRttyCw;
        out += QStringLiteral("\r\n>>> BAUDOT--RTTY RECEPTION ACTIVE -- SPEED: %1 BD <<<\r\n").arg(m_baud).toLatin1();
    } else if (is("PSKTERM", 4)) {
        m_mode = kModeRttyCw;
        out += "\r\n>>> PSK31 RECEPTION ACTIVE <<<\r\n";
    } else if (name == u"DD") {
        m_mode = kModeStandby;
        m_queue.clear();
        if (m_transmitting)
            setTransmitting(false, out);
    } else if (is("CHOCHR", 3) && w.size() > 1) {
        m_changeover = char(std::clamp(argument, 1, 127));
    } else if (is("QRTCHR", 4) && w.size() > 1) {
        m_qrt = char(std::clamp(argument, 1, 127));
    } else if (is("CHOBELL", 4) && w.size() > 1) {
        m_bell = argument != 0;
    } else if (is("VERSION", 1)) {
        out += "\r\nPTC-II simulator / terminal mode\r\nVersion V.1.0\r\n";
    }
    // The prompt follows every command, including empty and unknown ones.
    out += "\r\ncmd: ";
    statusChange(out);
}

QByteArray SimPtc::feed(const QByteArray &bytes)
{
    QByteArray out;
    for (const char b : bytes) {
        if (m_inCommand) {
            if (b == '\r') {
                m_inCommand = false;
                runCommand(QString::fromLatin1(m_command), out);
                m_command.clear();
            } else if (m_command.size() < 256) {
                m_command.append(b);
            }
            continue;
        }
        if (b == 27) {
            m_inCommand = true;
        } else if (b == kStatusHeader) {   // the status asked for: always answered
            out.append(kStatusHeader).append(char(statusByte()));
        } else if (b == m_changeover) {
            m_receiveWhenSent = false;
            setTransmitting(true, out);
        } else if (b == m_qrt) {   // receive once the buffer is out
            // If keying is still pending, or the controller is not transmitting yet, QRT only sets
            // a flag. advance() acts on that flag once the queue has emptied.
            if (m_transmitting && m_queue.isEmpty())
                setTransmitting(false, out);
            else
                m_receiveWhenSent = true;
        } else if (m_queue.size() < 64 * 1024) {
            m_queue.append(b);
        }
    }
    statusChange(out);
    return out;
}

QByteArray SimPtc::advance(std::int64_t ms)
{
    QByteArray out;
    // 7.5 bits a character at the baud rate.
    const std::int64_t perChar = std::max<std::int64_t>(1, 7500 / m_baud);
    while (ms > 0) {
        if (m_transmitting && !m_queue.isEmpty()) {
            // m_charMs carries a character's remaining time across calls. With 20 ms calls at 150
            // ms a character, one character comes out about every eighth call.
            if (m_charMs <= 0)
                m_charMs = perChar;
            const std::int64_t step = std::min(ms, m_charMs);
            m_charMs -= step;
            ms -= step;
            if (m_charMs <= 0) {
                const char c = m_queue.front();
                m_queue.remove(0, 1);
                out.append(c);   // the air brings our own text back
                m_lines << QStringLiteral("sent %1").arg(QString::fromLatin1(QByteArray(1, c).toHex()));
            }
            continue;
        }
        if (m_transmitting && m_receiveWhenSent) {
            m_receiveWhenSent = false;
            setTransmitting(false, out);
        }
        if (!m_transmitting && !m_air.isEmpty()) {
            // At least one character is delivered per call: with ms=20 and perChar=150 it is 1.
            const std::int64_t n = std::min<std::int64_t>(m_air.size(), std::max<std::int64_t>(1, ms / perChar));
            out += m_air.left(n);
            m_air.remove(0, n);
        }
        // Time left after this single receive batch is not kept.
        break;
    }
    statusChange(out);
    return out;
}

} // namespace ptcsim
