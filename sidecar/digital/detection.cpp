#include "sidecar/digital/detection.h"

namespace tev::digital {
namespace {

bool letter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool digit(QChar c) { return c >= u'0' && c <= u'9'; }
// Characters counted from 1; a character past the end is neither letter nor digit.
QChar at(QStringView w, qsizetype n) { return n >= 1 && n <= w.size() ? w[n - 1] : QChar(); }

bool readsAsNumber(QStringView two)
{
    bool ok = false;
    two.toString().toDouble(&ok);
    return ok;
}

} // namespace

bool Callsign_Shape_Check(QStringView w)
{
    static const QString punctuation = QStringLiteral(".;,:!'\u00A7$%\"&()=?[]+-#");
    for (QChar c : w)
        if (punctuation.contains(c))
            return false;
    if (w.isEmpty())
        return false;
    if (w.size() == 3 && digit(w[0]) && letter(w[1]) && letter(w[2]))
        return false;
    if (letter(at(w, 1)) && letter(at(w, 2)) && letter(at(w, 3)) && letter(at(w, 4)))
        return false;
    if (digit(at(w, 1)) && letter(at(w, 2)) && letter(at(w, 3)) && letter(at(w, 4)))
        return false;
    if (digit(at(w, 1)) && digit(at(w, 2)))
        return false;
    const QChar first = w.front(), last = w.back();
    if (letter(first) && letter(last))
        return digit(at(w, 2)) || digit(at(w, 3)) || at(w, 2) == u'/' || at(w, 3) == u'/'
            || (letter(at(w, 1)) && letter(at(w, 2)) && letter(at(w, 3)) && digit(at(w, 4)));
    if (digit(first) && letter(last))
        return letter(at(w, 2));
    if (letter(first) && digit(last))
        return (w.size() > 3 && letter(at(w, w.size() - 1))) || at(w, w.size() - 1) == u'/';
    return false;
}

bool clickedWordIsCall(QStringView w)
{
    if (w.contains(u"599") || w.contains(u"TOO") || w.contains(u'-'))
        return false;
    if (w.size() < 3 || w.size() > 13)
        return false;
    if (readsAsNumber(w.first(2)) || readsAsNumber(w.last(2)))
        return false;
    return Callsign_Shape_Check(w);
}

} // namespace tev::digital
