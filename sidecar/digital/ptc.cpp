/*
 * Builds the byte sequences written to the PTC-II and splits what it sends back into text and
 * status events. Every command goes through command(), which frames its text with ESC and CR; the
 * start, closing and mode-switch lists are such commands joined in order. Receiver keeps one flag
 * across reads, so a status header at the end of one read still frames the first byte of the next.
 */
#include "sidecar/digital/ptc.h"

#include <utility>

namespace tev::digital::ptc {
namespace {

// Windows-1252 of a text; characters outside it become "?".
QByteArray cp1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return out;
}

// Bit 3 of the status byte: 0x88 reads as sending, 0x80 as receiving.
bool isDirectionSending(quint8 status) { return (status & 8) != 0; }

} // namespace

QByteArray command(QStringView text) { return kEscape + cp1252(text) + '\r'; }

QByteArray initialSequence(int markFrequency, int shift)
{
    QByteArray out("\r\rESC 27\r");
    for (const char *c : {"DD", "PT", "LF 0", "BAU 45", "T 1", "QRTC 4", "BM 0", "BK 25", "CHO 25", "CMSG 0", "ST 2", "TO 2"})
        out += command(QString::fromLatin1(c));
    // The number's text has a leading blank, as positive numbers are written.
    out += command(QStringLiteral("MARK ") + QString::number(markFrequency));
    out += command(QStringLiteral("SPACE  ") + QString::number(markFrequency + shift));
    out += command(u"V");
    out += command(u"CLR");
    return out;
}

QByteArray closingSequence()
{
    QByteArray out;
    for (const char *c : {"DD", "PT", "BK 25", "CHO 25"})
        out += command(QString::fromLatin1(c));
    return out;
}

QByteArray rttySequence()
{
    QByteArray out;
    for (const char *c : {"DD", "BK 25", "Bau 45", "CLR"})
        out += command(QString::fromLatin1(c));
    return out;
}

QByteArray bpskSequence()
{
    QByteArray out;
    for (const char *c : {"DD", "BK 25", "PSKTerm"})
        out += command(QString::fromLatin1(c));
    return out + "^X^F" + command(u"CLR");
}

QByteArray airText(QStringView text)
{
    QByteArray out;
    // Bytes below 0x20 are dropped except CR and LF, so ESC (27), 25 and 4 in macro text can never
    // switch the controller.
    for (const char b : cp1252(text)) {
        const quint8 c = quint8(b);
        if (c >= 0x20 || c == '\r' || c == '\n')
            out.append(b);
    }
    return out;
}

Reading Receiver::SCSPTC_DatenEmpfang(QByteArrayView bytes)
{
    Reading r;
    if (bytes.isEmpty())
        return r;
    // More than 10 bytes in one read make a block: one text event at the end with its LFs kept,
    // then only the block's last status. Shorter reads give one event per character in arrival
    // order, with LFs dropped.
    const bool block = bytes.size() > 10;
    r.block = block;
    QString text;
    std::optional<bool> blockStatus;
    auto flushText = [&] {
        if (!text.isEmpty())
            r.events.push_back({std::exchange(text, QString()), std::nullopt});
    };
    for (const char b : bytes) {
        const quint8 c = quint8(b);
        // The flag is cleared on every byte; a byte below 0x80 after RS is no status and is read
        // on as ordinary text.
        if (std::exchange(m_afterHeader, false) && c >= 0x80) {   // RS, then the status byte (bit 7 set)
            if (block) {
                blockStatus = isDirectionSending(c);
            } else {
                flushText();
                r.events.push_back({QString(), isDirectionSending(c)});
            }
            continue;
        }
        if (c == quint8(kStatusHeader)) {
            m_afterHeader = true;
            continue;
        }
        if (c == '\n' && !block)
            continue;
        text += QChar(char16_t(c));
        if (!block)
            flushText();
    }
    if (block && text.endsWith(u'\r'))
        text.chop(1);
    flushText();
    if (blockStatus)
        r.events.push_back({QString(), blockStatus});
    return r;
}

} // namespace tev::digital::ptc
