/*
 * Cleans a received piece that follows a report and reads contest exchange values from it, handing
 * each value found to the host as EXCHANGE1 to EXCHANGE3. ExchangeTrigger::added watches the
 * received text for 599, 5NN or TOO, then counts the characters added, and returns what follows
 * the report each time a separator ends the text. Contest_Exchange_Recognise splits that piece
 * into word slots with exchangeWords, runs the Recognition method that the contest number picks,
 * and handTo appends the writes to Detected. State names are looked up through the context's
 * stateList, in the file that EX names for the received country.
 */
#include "sidecar/digital/exchange.h"

#include <algorithm>
#include <initializer_list>

namespace tev::digital {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// The number test of the exchange: digits only (a word such as 1E2 is no serial).
bool numeric(QStringView w) { return !w.isEmpty() && std::all_of(w.begin(), w.end(), isDigit); }
bool digitEnds(QStringView w) { return !w.isEmpty() && isDigit(w.front()) && isDigit(w.back()); }

// The lookup may be absent or may return an empty string, and both give the fallback; an unknown
// RXDXCC, for example, reads as "XXX".
QString fromLog(const DetectionContext &c, const char *key, const char *fallback)
{
    const QString v = c.fromLog ? c.fromLog(QLatin1String(key)) : QString();
    return v.isEmpty() ? QLatin1String(fallback) : v;
}

QString rxDxcc(const DetectionContext &c)
{
    const QString d = fromLog(c, "RXDXCC", "XXX");
    // W is read as K, so a DXCCSUM that names K also takes a W station.
    return d == u"W" ? QStringLiteral("K") : d;
}

bool isOneOf(int contest, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), contest) != list.end(); }

QString exWord(const DetectionContext &c) { return c.ex.trimmed().toUpper(); }

void reduceBlankRuns(QString &t)
{
    // Each pass shrinks the runs: nine blanks become 5 after the first pass, then 2, then 1.
    for (int n : {5, 4, 3, 2})
        t.replace(QString(n, u' '), QStringLiteral(" "));
}

// Figures_Correction: RTTY text received in letters shift where figures were sent.
void Figures_Correction(QString &t)
{
    // TOO goes first because its letters would otherwise map to 599 through the table below.
    t.remove(QStringLiteral("TOO"));
    // These letters have no figure in the table, so they become blanks, and the runs are closed
    // up; "QPW" then maps to "102".
    for (QChar &c : t)
        if (QStringView(u"AXCMKLN").contains(c))
            c = u' ';
    reduceBlankRuns(t);
    static constexpr std::pair<char16_t, char16_t> kFigures[] = {
        {u'Q', u'1'}, {u'W', u'2'}, {u'E', u'3'}, {u'R', u'4'}, {u'T', u'5'}, {u'Z', u'6'},
        {u'Y', u'6'}, {u'U', u'7'}, {u'I', u'8'}, {u'O', u'9'}, {u'P', u'0'},
    };
    for (QChar &c : t)
        for (const auto &[letter, digit] : kFigures)
            if (c == letter)
                c = digit;
    t = t.trimmed();
}

bool figuresCorrectionRuns(const DetectionContext &c)
{
    if (c.contest == 318 || c.contest == 315 || (c.contest == 321 && fromLog(c, "RXCONTINENT", "XXX") == u"EU")
        || (c.contest == 999 && exWord(c) == u"SPEZIAL"))
        return false;
    // Correction is skipped where the chosen recogniser reads letters: names, states of a listed
    // country, letter-digit words, or the first word as it stands.
    return !isOneOf(c.contest, {128, 131, 151, 300, 303, 305, 306, 309, 313, 314, 319, 320}) || !inCountryList(c);
}

// Minutes since midnight of "HHMM" or "HH:MM"; -1 when it is none.
int minutesOf(QStringView t)
{
    if (t.size() < 4)
        return -1;
    // The first two and last two characters are taken, so "12:34" and "1234" both give 754.
    const QString hhmm = t.left(2).toString() + t.right(2).toString();
    if (!numeric(hhmm))
        return -1;
    return hhmm.left(2).toInt() * 60 + hhmm.right(2).toInt();
}

// A received time within ten minutes of ours, either side of midnight.
bool isTime(const QString &w, const DetectionContext &c)
{
    if (w.size() != 4 || !numeric(w) || w.toInt() >= 2401)
        return false;
    const int ours = minutesOf(c.actualUtc);
    if (ours < 0)
        return false;
    // The modulo and the min give the short way round midnight: ours 23:58 (1438) and "0003" (3)
    // differ by 1435, which becomes 5, so "0003" is a time.
    int d = std::abs(minutesOf(w) - ours) % 1440;
    d = std::min(d, 1440 - d);
    return d < 10;
}

// A serial number as the host logs it: three digits, or four without a leading zero.
QString serialOf(const QString &w)
{
    // For example, "7" becomes "007", "42" becomes "042", "0123" becomes "123", and "1234" stays
    // as it is.
    switch (w.size()) {
    case 1: return QStringLiteral("00") + w;
    case 2: return u'0' + w;
    case 4: return w.front() == u'0' ? w.mid(1) : w;
    default: return w;
    }
}

class Recognition {
public:
    Recognition(const ExchangeWords &slots, bool clicked, const DetectionContext &c) : m_c(c), m_clicked(clicked)
    {
        // exchangeWords fills a sixth slot, but it is never searched here.
        std::copy(slots.begin(), slots.begin() + 5, m_words.begin());   // the recognisers look at words 1 to 5
    }

    // serial, zone, year, lettersDigits, twoDigits and state keep the first matching word. The
    // paired recognisers further down scan every word, so a later match overwrites an earlier one.
    void serial()
    {
        for (const QString &w : m_words)
            if (numeric(w) && w.size() <= 4)
                return set(1, serialOf(w));
    }
    void zone()
    {
        // One digit is padded, so "5" gives "05"; "41" is not a zone.
        for (const QString &w : m_words)
            if (numeric(w) && (w.size() == 1 || (w.size() == 2 && w.toInt() <= 40)))
                return set(1, w.size() == 1 ? u'0' + w : w);
    }
    // Years licensed: four digits up to this year; two digits up to this
    // year's two are this century, the others the last one.
    void year()
    {
        for (const QString &w : m_words) {
            if (!numeric(w))
                continue;
            // With year 2026, "1985" stays as it is, "98" becomes "1998" and "12" becomes "2012".
            // Other numeric words are passed over.
            if (w.size() == 4 && w.toInt() > 1900 && w.toInt() <= m_c.year)
                return set(1, w);
            if (w.size() == 2)
                return set(1, (w.toInt() <= m_c.year % 100 ? QStringLiteral("20") : QStringLiteral("19")) + w);
        }
    }
    void lettersDigits()
    {
        // This matches a word such as "AB12": two non-digits followed by two digits.
        for (const QString &w : m_words)
            if (w.size() == 4 && !isDigit(w[0]) && !isDigit(w[1]) && numeric(w.right(2)))
                return set(1, w);
    }
    void twoDigits()
    {
        for (const QString &w : m_words)
            if (numeric(w) && w.size() == 2)
                return set(1, w);
    }
    void serialAndTime()
    {
        for (QString w : m_words) {
            if (w.size() == 6)
                w.truncate(4);
            // The time test comes first, so "1203" within ten minutes of our time goes to
            // EXCHANGE3 rather than being taken as a serial.
            if (isTime(w, m_c))
                set(3, w);
            else if ((w.size() == 1 && numeric(w)) || (w.size() == 2 && digitEnds(w)) || (w.size() >= 3 && w.size() <= 4 && numeric(w)))
                set(2, serialOf(w));
        }
    }
    void zoneAndTime()
    {
        for (QString w : m_words) {
            if (isTime(w, m_c)) {
                set(3, w);
                continue;
            }
            if (w.size() == 1)
                w.prepend(u'0');
            // Single digits were padded above, so "7" becomes zone "07".
            if (w.size() == 2 && numeric(w) && w.toInt() >= 1 && w.toInt() <= 40)
                set(2, w);
        }
    }
    void serialAndZone()
    {
        for (QString w : m_words) {
            if (w.size() == 1)
                w.prepend(u'0');
            // Zones 1 to 40 go to EXCHANGE3; "57" is no zone and is logged as serial "057".
            if (w.size() == 2 && digitEnds(w) && w.toInt() >= 1 && w.toInt() <= 40)
                set(3, w);
            else if ((w.size() == 2 && digitEnds(w)) || ((w.size() == 3 || w.size() == 4) && numeric(w)))
                set(2, serialOf(w));
        }
    }
    void serialAndName()
    {
        for (const QString &w : m_words) {
            // Any word that starts with a non-digit counts as the name, so the last such word is
            // the one kept.
            if ((w.size() == 2 && digitEnds(w)) || ((w.size() == 3 || w.size() == 4) && numeric(w)))
                set(2, serialOf(w));
            else if (!w.isEmpty() && !isDigit(w[0]))
                set(3, w);
        }
    }
    void state(int maxLength, const char *notFound)
    {
        const QString country = rxDxcc(m_c), file = State_File_Name(m_c.ex, country);
        for (const QString &w : m_words) {
            if (w.isEmpty() || w.size() > maxLength)
                continue;
            const QString v = stateOf(file, country, w);
            // "DE" is a word of every RTTY exchange: as a state only when clicked.
            if (v == u"UNKNOWN" || (v == u"DE" && !m_clicked))
                continue;
            return set(1, v);
        }
        // This is reached only when no word matched, because a match returns first.
        if (m_clicked)
            m_message = QLatin1String(notFound);
    }
    void stateAndZone(int maxLength)
    {
        const QString country = rxDxcc(m_c), file = State_File_Name(m_c.ex, country);
        for (QString w : m_words) {
            if (w.size() == 1)
                w.prepend(u'0');
            if (w.size() == 2 && digitEnds(w) && w.toInt() >= 1 && w.toInt() <= 40) {
                set(1, w);
                continue;
            }
            if (w.isEmpty() || w.size() > maxLength)
                continue;
            const QString v = stateOf(file, country, w);
            if (v == u"UNKNOWN")
                continue;
            // Unlike state(), an unclicked DE ends the scan, so words after it are not looked at.
            if (v == u"DE" && !m_clicked)
                break;
            set(2, v);
        }
    }
    void firstWord(const ExchangeWords &slots) { set(1, slots[0]); }

    void handTo(Detected &out) const
    {
        // Only the slots that were set are written, in the order 1 to 3.
        for (int n = 0; n < 3; ++n)
            if (m_found[std::size_t(n)])
                out.toHost.emplace_back(QStringLiteral("EXCHANGE%1").arg(n + 1), m_exchange[std::size_t(n)]);
        if (!m_message.isEmpty())
            out.message = m_message;
    }

private:
    void set(int n, const QString &v)
    {
        // n counts from 1, as in the EXCHANGE keys.
        m_exchange[std::size_t(n - 1)] = v;
        m_found[std::size_t(n - 1)] = true;
    }
    QString stateOf(const QString &file, const QString &country, const QString &w) const
    {
        // Without a named file or a lookup, every word reads as UNKNOWN, so no state is ever
        // found.
        return file.isEmpty() || !m_c.stateList ? QStringLiteral("UNKNOWN") : m_c.stateList(file, country, w);
    }

    // This is held by reference, so a Recognition must not outlive the context it was given.
    const DetectionContext &m_c;
    const bool m_clicked;
    std::array<QString, 5> m_words;
    std::array<QString, 3> m_exchange;
    std::array<bool, 3> m_found{};
    QString m_message;
};

} // namespace

bool inCountryList(const DetectionContext &context)
{
    // The commas keep prefixes apart: "K" is not found in ",DL,KH6,".
    return (u',' + context.dxccSum + u',').contains(u',' + rxDxcc(context) + u',');
}

QString State_File_Name(const QString &ex, const QString &country)
{
    const QString key = QStringLiteral("ST:") + country + u':';
    const qsizetype at = ex.indexOf(key);
    if (country.isEmpty() || at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype comma = ex.indexOf(u',', from);
    // For EX "ST:VE:prov.lst,XYZ" and country "VE" this gives "prov.lst". When no comma follows,
    // the rest of EX is taken.
    return ex.mid(from, comma < 0 ? -1 : comma - from).trimmed();
}

std::optional<QString> ExchangeTrigger::added(const ReceivedText &text, qsizetype addedLength, const DetectionContext &c)
{
    if (c.rxCall.isEmpty() || c.contest == 100 || c.contest == 318)
        return std::nullopt;
    // The host's entry that tells it has the exchange already ("RX": its
    // received exchange; none: always collect) and the longest piece.
    struct Rule {
        std::initializer_list<int> contests;
        bool askHost;
        int inList, otherwise;
    };
    static const Rule kRules[] = {
        {{128, 131, 151, 300, 303, 305, 306, 309, 319}, true, 8, 12},
        {{301, 302, 310, 311, 316, 119, 321}, true, 12, 12},
        {{304, 308}, false, 16, 16},
        {{307}, false, 14, 14},
        {{312, 315}, false, 12, 12},
        {{313, 317, 320}, false, 8, 8},
        {{314}, false, 12, 8},
    };
    const Rule *rule = nullptr;
    // A contest missing from every rule leaves rule null, so nothing is collected.
    for (const Rule &r : kRules)
        if (isOneOf(c.contest, r.contests))
            rule = &r;
    static const Rule kOwnContest{{999}, true, 12, 12};
    if (!rule && c.contest == 999 && (exWord(c) == u"NB" || exWord(c) == u"ZO"))
        rule = &kOwnContest;
    // A non-empty RX tells that the host already has the exchange, so collecting stops.
    if (!rule || (rule->askHost && !fromLog(c, "RX", "").isEmpty())) {
        m_armed = false;
        m_count = 0;
        return std::nullopt;
    }
    const QStringView last3 = QStringView(text.text()).right(3);
    // A report seen again re-arms the trigger and starts the count over.
    if (last3 == u"599" || last3.compare(u"5NN", Qt::CaseInsensitive) == 0 || last3.compare(u"TOO", Qt::CaseInsensitive) == 0) {
        m_armed = true;
        m_count = 0;
    }
    if (!m_armed)
        return std::nullopt;   // the country list is looked up only while collecting
    // The limit is checked before the new piece is counted, so the piece that crosses it is still
    // handed over once.
    if (m_count > (inCountryList(c) ? rule->inList : rule->otherwise)) {
        m_armed = false;
        return std::nullopt;
    }
    m_count += addedLength;   // characters: a line end adds two
    if (m_count < 3 || text.text().isEmpty())
        return std::nullopt;
    if (!QStringView(u"-/ ,.\r\n").contains(text.text().back()))
        return std::nullopt;
    // For example, after "599" the pieces "9", " ", "1", "2", "3", " " bring the count to 6, and
    // right(5) returns " 123 ", leaving out the report's last "9". Each later separator returns
    // the whole text since the report again.
    return text.text().right(m_count - 1);
}

ExchangeWords exchangeWords(const QString &text, const DetectionContext &c)
{
    QString t = text.toUpper();
    if (c.contest == 304 || c.contest == 308)
        for (const char *s : {":", "Z", "UTC"})
            t.remove(QLatin1String(s));
    for (const char *s : {"UR599", "URTOO", "599"})
        t.remove(QLatin1String(s));
    for (const char *s : {" 5NN", "-", "/", ".", "(", ")", ","})
        t.replace(QLatin1String(s), QStringLiteral(" "));
    t.remove(u'\r');
    t.remove(u'\n');
    reduceBlankRuns(t);
    // Both calls are removed wherever they occur in the text.
    for (const QString &call : {c.ownCall, c.rxCall})
        if (!call.isEmpty())
            t.remove(call.toUpper());
    if (figuresCorrectionRuns(c))
        Figures_Correction(t);
    t = t.trimmed();
    ExchangeWords slots;
    // A blank starts the next slot; words after the sixth are dropped.
    std::size_t n = 0;
    for (QChar ch : std::as_const(t)) {
        if (ch == u' ') {
            if (++n == slots.size())
                break;
            continue;
        }
        slots[n] += ch;
    }
    // Repeats are cleared from the end, so "5 5 5" keeps only the first "5".
    for (std::size_t k = slots.size() - 1; k >= 1; --k)
        if (slots[k] == slots[k - 1])
            slots[k].clear();
    return slots;
}

void Contest_Exchange_Recognise(const QString &text, bool clicked, const DetectionContext &c, Detected &out)
{
    const ExchangeWords slots = exchangeWords(text, c);
    Recognition r(slots, clicked, c);
    const bool listed = inCountryList(c);
    const QString ex = exWord(c);
    // Contest 999 with any other EX, and any unlisted contest, writes nothing.
    switch (c.contest) {
    case 151: listed ? r.state(4, "State/Province not detected, type in by hand!") : r.serial(); break;
    case 300:
    case 303: listed ? r.state(3, "State/Province not detected, type in by hand!") : r.serial(); break;
    case 128:
    case 131:
    case 305:
    case 309:
    case 319:
    case 320: listed ? r.state(2, "Province not detected, type in by hand!") : r.serial(); break;
    case 306: rxDxcc(c) == u"SP" ? r.state(1, "SP-Province not detected, type in by hand!") : r.serial(); break;
    case 119:
    case 301:
    case 302:
    case 310:
    case 311: r.serial(); break;
    case 304: r.serialAndTime(); break;
    case 307: r.serialAndZone(); break;
    case 308: r.zoneAndTime(); break;
    case 312: r.year(); break;
    case 313: listed ? r.state(2, "Oblast not detected, type in by hand!") : r.zone(); break;
    case 314: listed ? r.stateAndZone(3) : r.zone(); break;
    case 315: r.lettersDigits(); break;
    case 316: r.twoDigits(); break;
    case 317: r.zone(); break;
    case 318: r.serialAndName(); break;
    case 321: fromLog(c, "RXCONTINENT", "XXX") == u"EU" ? r.lettersDigits() : r.serial(); break;
    case 999:
        if (ex == u"NB")
            r.serial();
        else if (ex == u"ZO")
            r.zone();
        else if (ex == u"SPEZIAL")
            r.firstWord(slots);
        break;
    default: break;
    }
    r.handTo(out);
}

} // namespace tev::digital
