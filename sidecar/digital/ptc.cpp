#include "sidecar/digital/ptc.h"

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

bool isStatus(quint8 b) { return b >= 200; }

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
    for (const char b : cp1252(text)) {
        const quint8 c = quint8(b);
        if (c >= 0x20 || c == '\r' || c == '\n')
            out.append(b);
    }
    return out;
}

Reading SCSPTC_DatenEmpfang(QByteArrayView bytes)
{
    Reading r;
    if (bytes.isEmpty())
        return r;
    auto textOf = [](quint8 c) { return QString(QChar(char16_t(c))); };
    if (bytes.size() > 10) {
        r.block = true;
        QString text;
        std::optional<bool> status;
        for (const char b : bytes) {
            const quint8 c = quint8(b);
            if (isStatus(c))
                status = (c & 8) != 0;
            else if (c != 30)
                text += textOf(c);
        }
        if (text.endsWith(u'\r'))
            text.chop(1);
        if (!text.isEmpty())
            r.events.push_back({text, std::nullopt});
        if (status)
            r.events.push_back({QString(), status});
        return r;
    }
    for (const char b : bytes) {
        const quint8 c = quint8(b);
        if (isStatus(c))
            r.events.push_back({QString(), (c & 8) != 0});
        else if (c != 10 && c != 30)
            r.events.push_back({textOf(c), std::nullopt});
    }
    return r;
}

} // namespace tev::digital::ptc
