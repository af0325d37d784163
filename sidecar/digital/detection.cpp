/*
 * Finds callsigns in received text. Callsign_Shape_Check judges a word by its shape, and
 * clickedWordIsCall adds further rules for a clicked word. Word_End_Detection takes the last word
 * at each word end, judges it through the context and rewrites the text's tail as styled spans.
 * masterCallRecognition looks for a master-list call in the last eight characters. MasterCalls
 * holds the index of master calls, read from the file that writeIndex builds from readList's
 * result.
 */
#include "sidecar/digital/detection.h"

#include <QFile>
#include <QSaveFile>

namespace tev::digital {
namespace {

bool letter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool digit(QChar c) { return c >= u'0' && c <= u'9'; }
// Characters counted from 1; a character past the end is neither letter nor digit.
QChar at(QStringView w, qsizetype n) { return n >= 1 && n <= w.size() ? w[n - 1] : QChar(); }

// True when the two characters convert to a number, as "12" does and "DL" does not.
bool readsAsNumber(QStringView two)
{
    bool ok = false;
    two.toString().toDouble(&ok);
    return ok;
}

} // namespace

// Worked examples: DL1ABC starts and ends with a letter and has a digit third, so it passes. CQ
// has no digit or slash at positions 2 or 3 and no three letters then a digit, so it fails. 599
// fails on its two leading digits.
bool Callsign_Shape_Check(QStringView w)
{
    // "*" too: a received word with a wildcard is noise, never a pattern for the call list.
    static const QString punctuation = QStringLiteral(".;,:!'\u00A7$%\"&()=?[]+-#*");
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
    // Words holding 599, TOO or a hyphen are refused, as are lengths outside 3 to 13 and words
    // whose first or last two characters read as a number, such as DL12.
    if (w.contains(u"599") || w.contains(u"TOO") || w.contains(u'-'))
        return false;
    if (w.size() < 3 || w.size() > 13)
        return false;
    if (readsAsNumber(w.first(2)) || readsAsNumber(w.last(2)))
        return false;
    return Callsign_Shape_Check(w);
}

// Status 1 is styled Normal and status 2 Worked, and a multiplier turns either into Multi; status
// 3 is Dupe and any other value is Base.
RxStyle statusStyle(CallVerdict v)
{
    switch (v.status) {
    case 1: return v.multiplier ? RxStyle::Multi : RxStyle::Normal;
    case 2: return v.multiplier ? RxStyle::Multi : RxStyle::Worked;
    case 3: return RxStyle::Dupe;
    default: return RxStyle::Base;
    }
}

namespace {

// A blank, or a line break: either ends a word.
bool gap(QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; }

CallVerdict judged(const DetectionContext &context, const QString &call)
{
    return context.judge ? context.judge(call) : CallVerdict{};
}

void rewrite(ReceivedText &text, qsizetype length, std::vector<Span> spans, Detected &out)
{
    QString with;
    for (const Span &s : spans)
        with += s.text;
    out.rewrites.push_back({text.rewriteTail(length, with), std::move(spans)});
}

} // namespace

void Word_End_Detection(ReceivedText &text, const DetectionContext &context, Detected &out)
{
    const QString &all = text.text();
    qsizetype mark = text.wordMark();
    if (mark > all.size())
        mark = 1;
    // Looks for "DE" followed by a blank in the seven characters that end at the mark, before the
    // mark is moved.
    const bool dePrecedes = mark > 7 && QStringView(all).mid(mark - 6, 7).contains(u"DE ", Qt::CaseInsensitive);
    // The mark moves to the end before any return, so each stretch of text is examined only once.
    text.setWordMark(all.size());
    // The last word since the last word end (a master-call hit may have put
    // blanks into it; a call never spans a blank or a line break).
    qsizetype end = all.size();
    while (end > mark && all[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > mark && !all[start - 1].isSpace())
        --start;
    const QString word = all.mid(start, end - start);
    const QString w = word.toUpper();
    if (w.isEmpty() || w == context.ownCall || w.size() > 12 || w.size() < 3)
        return;
    // A digit must be among the first six characters.
    if (!std::any_of(w.begin(), w.begin() + std::min<qsizetype>(6, w.size()), [](QChar c) { return c.isDigit(); })
        || !Callsign_Shape_Check(w))
        return;
    // Any word shaped as a call switches Auto CQ off, whatever its verdict.
    out.autoCqOff = true;
    const CallVerdict verdict = judged(context, w);
    if (verdict.status == 1 || verdict.status == 2)
        out.detectedCall = w;
    std::vector<Span> spans{{w, statusStyle(verdict)}};
    if (context.contest == 119 && context.qtcCount) {
        if (const int count = context.qtcCount(w); count > 0)
            spans.push_back({QStringLiteral("  (QTC: %1)  ").arg(count), RxStyle::Base});
    }
    // Blanks after the word (none as a rule: the word end is not added yet) stay.
    if (const QString after = all.mid(start + word.size()); !after.isEmpty())
        spans.push_back({after, RxStyle::Base});
    rewrite(text, all.size() - start, std::move(spans), out);
    // RXCALL goes to the host only after DE, for a call that is not a dupe, with call take-over on
    // and no RX call yet.
    if (dePrecedes && verdict.status != 3 && context.callTakeOver && context.rxCall.isEmpty())
        out.toHost.emplace_back(QStringLiteral("RXCALL"), w);
}

void masterCallRecognition(ReceivedText &text, const MasterCalls &master, int &gapCount, const DetectionContext &context,
                           Detected &out)
{
    ++gapCount;
    const QString &all = text.text();
    // The search needs at least six calls since the last hit and at least eight characters of
    // text.
    if (!master.loaded() || gapCount <= 5 || all.size() < 8)
        return;
    const QStringView t = QStringView(all).right(8);
    if (!context.ownCall.isEmpty() && t.contains(context.ownCall, Qt::CaseInsensitive))
        return;
    // The four characters after h must all be non-gaps, so any piece found is at least four
    // characters long.
    for (qsizetype i = 1; i <= 4; ++i)
        if (gap(t[i]))
            return;
    const QChar h = t[0];
    // Six, five and four characters after h; a is the character after the piece.
    for (const qsizetype length : {6, 5, 4}) {
        const QChar a = t[1 + length];
        // A slash at h or at a, or gaps on both sides, ends the search at every length, not just
        // this one.
        if (h == u'/' || a == u'/' || (gap(h) && gap(a)))
            return;
        const QStringView c = t.mid(1, length);
        if (std::any_of(c.begin(), c.end(), gap) || !master.contains(c.toString().toUpper()))
            continue;
        gapCount = 0;
        const QString call = c.toString().toUpper();
        const CallVerdict verdict = judged(context, call);
        if (verdict.status == 1 || verdict.status == 2)
            out.detectedCall = call;
        std::vector<Span> spans;
        // For example, "xDL1ABC " with DL1ABC in the list becomes "x", a blank, "DL1ABC" and the
        // trailing blank. The inserted blank is why the word mark moves up by one.
        spans.push_back({gap(h) ? QString(h) : QString(h) + u' ', RxStyle::Base});
        spans.push_back({call, statusStyle(verdict)});
        spans.push_back({(gap(a) ? QString() : QStringLiteral(" ")) + t.mid(1 + length).toString(), RxStyle::Base});
        if (!gap(h))
            text.setWordMark(text.wordMark() + 1);
        rewrite(text, 8, std::move(spans), out);
        return;
    }
}

void MasterCalls::clear()
{
    m_calls.clear();
    m_loaded = false;
}

// Clearing first leaves the list empty and unloaded when the file cannot be opened.
bool MasterCalls::load(const QString &indexPath)
{
    clear();
    QFile f(indexPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString all = QString::fromLatin1(f.readAll());
    for (const QStringView call : QStringView(all).tokenize(u' ', Qt::SkipEmptyParts)) {
        const QStringView trimmed = call.trimmed();   // the line breaks between the three lines
        if (!trimmed.isEmpty())
            m_calls.insert(trimmed.toString().toUpper());
    }
    m_loaded = true;
    return true;
}

std::optional<QString> MasterCalls::readList(const QString &listPath, const std::function<void(int, const QString &)> &line)
{
    QFile f(listPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The result starts with a blank and follows every call with one. The line callback sees every
    // line, including comments and blank lines, numbered from 1.
    QString calls = QStringLiteral(" ");
    int n = 0;
    while (!f.atEnd()) {
        QString call = QString::fromLatin1(f.readLine()).trimmed();
        ++n;
        if (line)
            line(n, call);
        if (call.isEmpty() || call.startsWith(u'#'))
            continue;   // a master file's comment lines ("# Release ...") name no calls
        calls += call + u' ';
    }
    return calls;
}

bool MasterCalls::writeIndex(const QString &indexPath, const QString &calls)
{
    QSaveFile f(indexPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The index is written as a blank line, the calls and another blank line, in Latin-1;
    // QSaveFile replaces the index only when commit succeeds.
    f.write(QStringLiteral(" \r\n%1\r\n \r\n").arg(calls).toLatin1());
    return f.commit();
}

} // namespace tev::digital
