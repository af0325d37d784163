#include "tools/ptcsim/simptc.h"

#include <algorithm>

namespace ptcsim {

QStringList SimPtc::takeLines()
{
    QStringList l;
    l.swap(m_lines);
    return l;
}

void SimPtc::setTransmitting(bool on, QByteArray &out)
{
    if (on == m_transmitting)
        return;
    m_transmitting = on;
    m_lines << (on ? QStringLiteral("transmit") : QStringLiteral("receive"));
    if (m_statusMode >= 1)
        out.append(char(on ? kTransmitStatus : kReceiveStatus));
}

void SimPtc::runCommand(const QString &c, QByteArray &out)
{
    m_lines << QStringLiteral("cmd %1").arg(c);
    const QStringList w = c.simplified().split(u' ', Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    const QString name = w[0].toUpper();
    if (name == u"CLR") {
        m_queue.clear();
    } else if (name == u"ST" && w.size() > 1) {
        m_statusMode = w[1].toInt();
        if (m_statusMode >= 1)
            out.append(char(m_transmitting ? kTransmitStatus : kReceiveStatus));
    } else if (name == u"BAU" && w.size() > 1) {
        m_baud = std::clamp(w[1].toInt(), 10, 300);
    } else if (name == u"V") {
        out += "\r\nPTC-II simulator v1.0\r\n";
    }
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
        switch (b) {
        case 27:
            m_inCommand = true;
            break;
        case 25:   // changeover: transmit
            m_receiveWhenSent = false;
            setTransmitting(true, out);
            break;
        case 4:    // receive once the queue is out
            if (m_transmitting && m_queue.isEmpty())
                setTransmitting(false, out);
            else
                m_receiveWhenSent = true;
            break;
        default:
            if (m_queue.size() < 64 * 1024)
                m_queue.append(b);
            break;
        }
    }
    return out;
}

QByteArray SimPtc::advance(std::int64_t ms)
{
    QByteArray out;
    // 7.5 bits a character at the baud rate.
    const std::int64_t perChar = std::max<std::int64_t>(1, 7500 / m_baud);
    while (ms > 0) {
        if (m_transmitting && !m_queue.isEmpty()) {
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
            const std::int64_t n = std::min<std::int64_t>(m_air.size(), std::max<std::int64_t>(1, ms / perChar));
            out += m_air.left(n);
            m_air.remove(0, n);
        }
        break;
    }
    return out;
}

} // namespace ptcsim
