#include "sidecar/digital/qtc.h"

#include <QStringList>

#include <algorithm>

namespace tev::digital {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

} // namespace

std::vector<std::pair<QString, QString>> QTCsErkennenUndUebergeben(QStringView piece)
{
    constexpr qsizetype kClicked = 16;   // the 17th character, from 0
    // The clicked line: both the header and a QTC line are read on it only.
    const qsizetype clicked = std::min(kClicked, piece.size());
    qsizetype from = clicked, to = clicked;
    while (from > 0 && !isLineBreak(piece[from - 1]))
        --from;
    while (to < piece.size() && !isLineBreak(piece[to]))
        ++to;
    // A header: a number, "/" and a count around the click ("QTC 12/10"):
    // characters 12 to 19 of the piece.
    const qsizetype hFrom = std::max<qsizetype>(11, from), hTo = std::min<qsizetype>(19, to);
    QString h = hTo > hFrom ? piece.mid(hFrom, hTo - hFrom).toString().toUpper() : QString();
    if (h.contains(u'/')) {
        h.remove(u':');
        h.removeIf([](QChar c) { return (c >= u'A' && c <= u'Z') || c.isSpace(); });
        const QString group = h;
        h.remove(u'/');
        if (!h.isEmpty() && std::all_of(h.begin(), h.end(), isDigit))
            return {{QStringLiteral("QTCGROUP"), group}};
    }
    // A line: time, callsign and number; the fields are taken from the
    // clicked line itself, so blanks earlier in the text do not move the click.
    const bool onALine = piece.size() > kClicked && !isLineBreak(piece[kClicked]);
    QString line = onALine ? piece.mid(from, to - from).toString().simplified() : QString();
    line.replace(u' ', u'-');
    while (line.contains(QStringLiteral("--")))
        line.replace(QStringLiteral("--"), QStringLiteral("-"));
    for (int i = 0; i < 3 && line.startsWith(u'-'); ++i)
        line.remove(0, 1);
    for (int i = 0; i < 3 && line.endsWith(u'-'); ++i)
        line.chop(1);
    const QStringList fields = line.split(u'-');
    auto field = [&](qsizetype n) { return n < fields.size() ? fields[n] : QString(); };
    return {{QStringLiteral("QTCTIME"), field(0)}, {QStringLiteral("QTCCALL"), field(1)}, {QStringLiteral("QTCNUM"), field(2)}};
}

QString qtcCountFile(QStringView logFile)
{
    QString name = logFile.trimmed().toString();
    if (name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive))
        name.chop(4);
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
        return {};
    return name + QStringLiteral("_qtc.ini");
}

} // namespace tev::digital
