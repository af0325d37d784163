/*
 * Builds and reads the relay's "|"-separated messages in Windows-1252, and works the host's
 * hand-over keys in the profile's NETWORK section: the host fills QSOOUT slots with its own QSOs,
 * which nextOwnQso and clearOwnQso take out, and storeForHost fills QSOIN slots for the host.
 * qsoIdentity hashes a QSO text so that acknowledgements and duplicate checks can name it by 16
 * hex digits.
 */
#include "skyrelay/protocol.h"

#include "common/cp1252.h"
#include "common/profile.h"

#include <limits>

namespace tev::skyrelay {

namespace {

const QString kQsoOut = QStringLiteral("QSOOUT");
const QString kQsoIn = QStringLiteral("QSOIN");
const QString kNetwork = QStringLiteral("NETWORK");

// The type letters parse accepts as a message's first byte.
constexpr std::string_view kTypes = "ZAQTLMOBC";

QString field(QString text)
{
    text.replace(u'|', u'!');
    return text;
}

} // namespace

QByteArray compose(char type, int station, const QString &data1, const QString &data2, const Sender &s)
{
    // data1 is not escaped, because parse recovers it as everything before the last five fields.
    // The final "|" leaves an empty last part, which parse requires.
    const QString text = QString(QChar::fromLatin1(type)) + u'|' + QString::number(station) + u'|' + data1 + u'|' + field(data2)
        + u'|' + field(s.mode) + u'|' + field(s.frequency) + u'|' + field(s.running) + u'|' + field(s.op) + u'|';
    return cp1252Encode(text);
}

QByteArray composeZ() { return QByteArrayLiteral("Z|1|"); }
QByteArray composeB(int station) { return "B|" + QByteArray::number(station) + '|'; }
QByteArray composeC(int station) { return "C|" + QByteArray::number(station) + "|ZZZZZ"; }

std::optional<Message> parse(const QByteArray &bytes)
{
    if (bytes.size() < 3 || bytes[1] != '|' || kTypes.find(bytes[0]) == std::string_view::npos)
        return std::nullopt;
    Message m;
    m.type = bytes[0];
    // Example: in "B|3|" the next "|" is at 3, so the station is byte 2, "3", and rest is empty, a
    // short form.
    const qsizetype stationEnd = bytes.indexOf('|', 2);
    if (stationEnd < 0)
        return std::nullopt;
    bool ok = false;
    m.station = bytes.mid(2, stationEnd - 2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QByteArray rest = bytes.mid(stationEnd + 1);
    if (m.type == 'Z' || m.type == 'B' || m.type == 'C') {
        // The short forms; a C may also come as a full message.
        if (rest.isEmpty() || rest == "ZZZZZ" || !rest.contains('|')) {
            m.shortForm = true;
            m.data1 = cp1252Decode(rest);
            return m;
        }
    }
    // Data1 | Data2 | Mode | Frequency | Running | Operator | : the last five from the end.
    QList<QByteArray> parts = rest.split('|');
    // Six fields plus the empty part after the final "|": "a|b|CW|7000|RUN|OP|" splits into seven.
    if (parts.size() < 7 || !parts.last().isEmpty())
        return std::nullopt;
    parts.removeLast();
    const qsizetype n = parts.size();
    m.op = cp1252Decode(parts[n - 1]);
    m.running = cp1252Decode(parts[n - 2]);
    m.frequency = cp1252Decode(parts[n - 3]);
    m.mode = cp1252Decode(parts[n - 4]);
    m.data2 = cp1252Decode(parts[n - 5]);
    // Example: data1 "x|y" gives eight parts; after the empty one goes, n is 7 and parts 0 and 1
    // are joined back into "x|y".
    m.data1 = cp1252Decode(parts.mid(0, n - 5).join('|'));
    return m;
}

QString statusLine(int station, const QString &frequency, const QString &running, const QString &op)
{
    // rightJustified pads but never truncates, so a longer value widens the line.
    return QString::number(station).rightJustified(2) + u' ' + frequency.rightJustified(8) + u' ' + running.rightJustified(3)
        + u' ' + op.rightJustified(8);
}

QString slotKey(const QString &prefix, int k, bool rest)
{
    return prefix + QString::number(k) + (rest ? QStringLiteral("1") : QString());
}

std::optional<OwnQso> nextOwnQso(const Profile &profile)
{
    // The host fills the first free slot, so a newer QSO can sit in a lower
    // slot than an older one: the oldest goes first, by the QSO number in
    // front of the text (a text without one keeps its slot's order, after them).
    std::optional<OwnQso> oldest;
    int oldestNumber = 0;
    for (int k = 1; k <= kSlots; ++k) {
        const QString first = profile.read(kNetwork, slotKey(kQsoOut, k, false), u"");
        if (first.isEmpty())
            continue;
        const QString rest = profile.read(kNetwork, slotKey(kQsoOut, k, true), u"");
        if (rest.isEmpty())
            continue;   // the host writes its rest a moment later: the QSO waits for it
        bool numbered = false;
        // A text without a leading number sorts last, and "<" keeps the lower slot on ties.
        // Example: slot 2 holds "00123...", slot 5 "00120...": slot 5 goes first.
        const int number = first.left(5).toInt(&numbered);
        const int key = numbered ? number : std::numeric_limits<int>::max();
        if (!oldest || key < oldestNumber) {
            oldest = OwnQso{k, first + rest};
            oldestNumber = key;
        }
    }
    return oldest;
}

void clearOwnQso(const Profile &profile, int slot)
{
    profile.write(kNetwork, slotKey(kQsoOut, slot, false), u"");
    profile.write(kNetwork, slotKey(kQsoOut, slot, true), u"");
}

bool storeForHost(const Profile &profile, const QString &text)
{
    for (int k = 1; k <= kSlots; ++k) {
        // A slot counts as used while either of its keys holds text.
        if (!profile.read(kNetwork, slotKey(kQsoIn, k, false), u"").isEmpty()
            || !profile.read(kNetwork, slotKey(kQsoIn, k, true), u"").isEmpty())
            continue;
        // The rest first: the host takes a slot by its first key.
        profile.write(kNetwork, slotKey(kQsoIn, k, true), text.mid(kFirstPart));
        profile.write(kNetwork, slotKey(kQsoIn, k, false), text.left(kFirstPart));
        return true;
    }
    return false;
}

QList<QString> qsosForHost(const Profile &profile)
{
    QList<QString> out;
    for (int k = 1; k <= kSlots; ++k) {
        const QString first = profile.read(kNetwork, slotKey(kQsoIn, k, false), u"");
        // A slot whose first key is empty is skipped even if its rest already holds text.
        if (!first.isEmpty())
            out.append(first + profile.read(kNetwork, slotKey(kQsoIn, k, true), u""));
    }
    return out;
}

std::uint64_t qsoIdentity(const QString &text)
{
    qsizetype end = text.size();
    // Trailing blanks and "_" are dropped, so "AB  ", "AB__" and "AB" hash alike.
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'_'))
        --end;
    std::uint64_t h = 14695981039346656037ull;   // FNV-1a
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text[i] == u'_' ? u' ' : text[i].unicode();
        // Each UTF-16 unit feeds its low byte, then its high byte.
        h = (h ^ (c & 0xff)) * 1099511628211ull;
        h = (h ^ (c >> 8)) * 1099511628211ull;
    }
    return h;
}

// Zero-padded to 16 digits; the relay reads it back with toULongLong(..., 16).
QString identityText(std::uint64_t id) { return QString::number(id, 16).rightJustified(16, u'0'); }

QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    return text;
}

} // namespace tev::skyrelay
