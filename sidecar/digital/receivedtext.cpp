/*
 * Keeps the received text with its word mark and echo count, and turns each piece of modem text
 * into what the view inserts and the lines the .rx file gets. It also picks clicked words and
 * own-spot lines out of plain strings. addText is the one path that grows the text: it decides the
 * echo, the saved lines and the cut, and the caller acts on the Insert it returns.
 */
#include "sidecar/digital/receivedtext.h"

#include <algorithm>

namespace tev::digital {

QString ReceivedText::lineEnds(QStringView piece)
{
    QString text;
    text.reserve(piece.size());
    for (QChar c : piece) {
        if (c == u'\r')
            text += QStringLiteral("\r\n");
        else if (c.category() != QChar::Other_Control)
            text += c;
    }
    return text;
}

QString ReceivedText::rewriteTail(qsizetype length, const QString &with)
{
    // A request longer than the text is clamped, so the whole text is replaced.
    length = std::min(length, m_text.size());
    QString replaced = m_text.right(length);
    m_text.chop(length);
    m_text += with;
    return replaced;
}

ReceivedText::Insert ReceivedText::addText(QString text, bool transmitting, bool saving)
{
    Insert r;
    r.text = std::move(text);
    if (r.text.isEmpty())
        return r;
    if (transmitting) {
        // The first characters after we start transmitting are the modem's echo.
        r.echo = m_echoCount < 3;
        m_echoCount += int(r.text.size());
    } else {
        m_echoCount = 0;
    }
    m_text += r.text;

    if (saving) {
        // Every character reaches the file: a line end closes the line, a
        // full line is saved and the character that did not fit begins the next.
        for (QChar c : std::as_const(r.text)) {
            if (c == u'\n')
                continue;
            if (c == u'\r') {
                r.savedLines << m_line;
                m_line.clear();
                continue;
            }
            // A line is saved once it already holds kSavedLine + 1 characters, before the next
            // character is added; a CR saves even an empty line.
            if (m_line.size() >= kSavedLine + 1) {
                r.savedLines << m_line;
                m_line.clear();
            }
            m_line += c;
        }
    }

    // No cut while transmitting. Example: a mark at 3500 moves to 500, and one at 2000 goes to 0.
    if (!transmitting && m_text.size() > kLimit) {
        m_text = m_text.right(kKeep);
        // A mark in the text cut away stands before what is kept, never before the text.
        m_wordMark = std::max<qsizetype>(0, m_wordMark - (kLimit - kKeep));
        r.cut = true;
    }
    return r;
}

QString ReceivedText::takeUnsavedLine() { return std::exchange(m_line, QString()); }

void ReceivedText::clear(const QString &with)
{
    m_text = with;
    m_wordMark = 1;
}

namespace {

QString separated(QStringView piece, bool punctuation)
{
    // Only the first 20 characters count; the blanks put in for line ends and punctuation are
    // where wordAround stops.
    QString p = piece.left(20).toString();
    for (QChar &c : p)
        if (c == u'\r' || c == u'\n' || (punctuation && QStringView(u".,-)(").contains(c)))
            c = u' ';
    return p;
}

QString wordAround(const QString &p)
{
    constexpr qsizetype kClicked = 10;   // position 11, counted from 0
    if (p.size() <= kClicked || p[kClicked] == u' ')
        return {};
    qsizetype start = kClicked, end = kClicked + 1;
    while (start > 0 && p[start - 1] != u' ')
        --start;
    while (end < p.size() && p[end] != u' ')
        ++end;
    return p.mid(start, end - start);
}

} // namespace

QString Word_At_Position(QStringView piece) { return wordAround(separated(piece, true)); }
QString wordWithPunctuation(QStringView piece) { return wordAround(separated(piece, false)); }

QString ownSpotFrequency(QStringView lastFrequency, QStringView band)
{
    QString f = lastFrequency.toString();
    f.remove(u',');
    f.remove(u'.');
    int digits = 0;   // before the point
    if (band == u"2" || band == u"70")
        digits = 6;
    else if (band == u"6" || band == u"10" || band == u"12" || band == u"15" || band == u"17" || band == u"20"
             || band == u"30")
        digits = 5;
    else if (band == u"40" || band == u"80" || band == u"160")
        digits = 4;
    if (digits == 0)
        return f;
    const qsizetype n = f.size();
    if (n == digits)
        return f + QStringLiteral(".0");
    // Example: on 20 m, "14025.5" loses its point and becomes six digits, then five before the
    // point give "14025.5" again; on 40 m, "7025" becomes "7025.0".
    if (n == digits + 1)
        return f.left(digits) + u'.' + f.right(1);
    // With two digits after the point, only the first is kept: "1402512" becomes "14025.1".
    if (n == digits + 2)
        return f.left(digits) + u'.' + f.mid(digits, 1);
    return f;
}

QString ownSpotLine(const QString &frequency, const QString &call, QStringView actualUtc)
{
    // Takes the first two and the last two characters of the time, so "12:34" gives "1234".
    const QString utc = actualUtc.left(2).toString() + actualUtc.right(2).toString();
    return QStringLiteral("DX de MYSELF:") + frequency.rightJustified(11) + QStringLiteral("  ")
        + call.leftJustified(13) + QStringLiteral("spot by myself").leftJustified(31) + utc + u'Z';
}

} // namespace tev::digital
