/*
 * Turns the host's fixed-column log lines into ADIF text. opening() starts each record and refuses
 * a line without a usable call, date and time. Other values are written only after a check such as
 * zone, continent, grid, subdivision, adifIota or adifFrequency accepts them, and field() drops
 * every empty value, so a refused value just leaves its tag out. exportRecord and onlineRecord
 * build records this way. exportLog reads the log, skips its header lines and an unfinished last
 * line, and writes the header and records through a QSaveFile, so the target changes only on
 * commit.
 */
#include "sidecar/exports/adif.h"

#include "common/logfile.h"
#include "common/textlines.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace tev::adif {

namespace {

// An empty view is not all digits, so an empty string fails whole() and makes exchange() use the
// _STRING form.
bool allDigits(QStringView s) { return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }); }

QString text(QStringView line, LogField f) { return ascii(logField(line, f)); }

// The frequency's columns as the host wrote them (right-aligned, maybe with blanks after).
QString frequencyText(QStringView line)
{
    const LogColumn &c = kLogColumns[std::size_t(LogField::Frequency)];
    // Column numbers count from 1, hence the -1.
    return line.mid(c.firstColumn - 1, c.width).trimmed().toString();
}

// The name's columns hold the continent too: a name that is only the continent is none.
QString name(QStringView line)
{
    const QString n = text(line, LogField::Name);
    // For example, a name column reading EU on a line whose continent is EU gives no NAME.
    return n == logField(line, LogField::Continent).trimmed() ? QString() : n;
}

// Digits only, so "+5" or "-3" fail before toInt is reached.
bool whole(QStringView s, int low, int high) { return allDigits(s) && s.toInt() >= low && s.toInt() <= high; }

// Drops leading zeros: "05" gives "5"; "0", or "41" for a CQ zone, gives empty.
QString zone(QStringView s, int high) { return whole(s, 1, high) ? QString::number(s.toInt()) : QString(); }

QString continent(QStringView s)
{
    static const QStringList kContinents{"NA", "SA", "EU", "AF", "OC", "AS", "AN"};
    const QString c = s.trimmed().toString().toUpper();
    // Upper-cased first, so "eu" is written as "EU".
    return kContinents.contains(c) ? c : QString();
}

QString grid(QStringView s)
{
    // Two letters, then optional pairs of digits, letters and digits, so "JO31" and "jo31le" match
    // but "JO3" does not. The match keeps its case.
    static const QRegularExpression kGrid(QStringLiteral("^[A-R]{2}([0-9]{2}([A-X]{2}([0-9]{2})?)?)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString g = s.trimmed().toString();
    return kGrid.match(g).hasMatch() ? g : QString();
}

// A state or province: letters only, as the host's column holds it.
QString subdivision(QStringView s)
{
    const QString v = ascii(s).toUpper();
    // One to three letters after ascii(): "ON" passes, "N.Y." and "QUEB" fail.
    return !v.isEmpty() && v.size() <= 3 && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; })
        ? v
        : QString();
}

// A sent or received exchange: a number is STX/SRX, anything else the _STRING form.
void exchange(QString &out, QStringView tag, const QString &value)
{
    if (value.isEmpty())
        return;
    // "012" is all digits and becomes SRX; "599 12" has a blank and becomes SRX_STRING.
    field(out, allDigits(value) ? tag : QString(tag.toString() + QStringLiteral("_STRING")), value);
}

void state(QString &out, QStringView line)
{
    const QString prefix = logField(line, LogField::CountryPrefix).trimmed();
    // STATE is written only for these three prefixes.
    if (prefix == u"K" || prefix == u"W" || prefix == u"VE")
        field(out, u"STATE", subdivision(logField(line, LogField::State)));   // provinces too: VE_PROV is import-only
}

// What every record starts with: call, date and time, mode and band.
bool opening(QString &out, QStringView line, QString *date = nullptr)
{
    const QString call = text(line, LogField::Callsign);
    const QString d = adifDate(logField(line, LogField::Date).trimmed());
    const QString t = adifTime(logField(line, LogField::Time).trimmed());
    // Checked before anything is written, so a refused line adds nothing to out.
    if (call.isEmpty() || call.contains(u' ') || d.isEmpty() || t.isEmpty())
        return false;   // no QSO
    field(out, u"CALL", call);
    field(out, u"QSO_DATE", d);
    field(out, u"TIME_ON", t);
    // The log holds a single time, used for both start and end.
    field(out, u"TIME_OFF", t);
    field(out, u"MODE", adifMode(logField(line, LogField::Mode)));
    field(out, u"SUBMODE", adifSubmode(logField(line, LogField::Mode)));
    field(out, u"BAND", adifBand(logField(line, LogField::Band)));
    // Handed back so exportRecord can compare it with the from-date.
    if (date)
        *date = d;
    return true;
}

} // namespace

void field(QString &out, QStringView tag, QStringView value)
{
    if (value.isEmpty())
        return;
    out += u'<';
    out += tag;
    out += u':';
    // The length counts UTF-16 code units, which equals the byte count only for ASCII values.
    out += QString::number(value.size());
    out += u'>';
    out += value;
    // The length prefix tells a reader where the value ends, so the separating space is not read
    // as part of it.
    out += u' ';
}

QString IOTA_aus_String_holen(QStringView text)
{
    // Continents are tried in list order, not by position: "NA-001 EU-005" gives "EU-005" because
    // EU is tried first.
    for (const char16_t *c : {u"EU", u"AS", u"NA", u"SA", u"OC", u"AF", u"AN"})
        if (const qsizetype at = text.indexOf(QStringView(c), 0, Qt::CaseInsensitive); at >= 0)
            return text.mid(at).toString();
    return {};
}

QString DOK_aus_String_holen(QStringView text)
{
    const qsizetype at = text.indexOf(u'-');
    // For example, "12-A01" gives "A01".
    return at < 0 ? QString() : text.mid(at + 1).toString();
}

QString adifDate(QStringView d)
{
    // "dd.mm.yyyy" is reordered to yyyymmdd, and QDate refuses a day the month lacks.
    if (d.size() != 10 || d[2] != u'.' || d[5] != u'.')
        return {};
    const QString out = d.mid(6, 4).toString() + d.mid(3, 2).toString() + d.first(2).toString();
    return allDigits(out) && QDate::fromString(out, QStringLiteral("yyyyMMdd")).isValid() ? out : QString();
}

QString adifTime(QStringView t)
{
    if (t.size() < 4)
        return {};
    // Takes the first and last two characters, so "14:05" and "1405" both give "1405"; hours must
    // be below 24, minutes below 60.
    const QString out = t.first(2).toString() + t.last(2).toString();
    return allDigits(out) && out.first(2).toInt() < 24 && out.last(2).toInt() < 60 ? out : QString();
}

QString adifBand(QStringView band)
{
    static const QStringList kBands{"160", "80", "60", "40", "30", "20", "17", "15", "12", "10", "6", "4", "2"};
    const QString b = band.trimmed().toString();
    // 70 is the one band in centimetres. The listed bands get M, e.g. "20" gives "20M", and any
    // other band gives empty.
    if (b == u"70")
        return QStringLiteral("70CM");
    return kBands.contains(b) ? b + u'M' : QString();
}

QString adifMode(QStringView mode)
{
    static const std::pair<const char16_t *, const char16_t *> kModes[] = {
        {u"CW", u"CW"},     {u"SSB", u"SSB"}, {u"LSB", u"SSB"}, {u"USB", u"SSB"},  {u"RTTY", u"RTTY"},
        {u"PSK", u"PSK"},   {u"BPSK", u"PSK"}, {u"PSK31", u"PSK"}, {u"FM", u"FM"}, {u"AM", u"AM"},
        {u"FT8", u"FT8"},   {u"SSTV", u"SSTV"},
    };
    // Upper-cased, so "usb" maps to SSB; PSK31 maps to PSK, and adifSubmode then adds its submode.
    const QString m = mode.trimmed().toString().toUpper();
    for (const auto &[log, adif] : kModes)
        if (m == QStringView(log))
            return QString::fromUtf16(adif);
    return {};
}

QString adifSubmode(QStringView mode)
{
    // (The log's reading already folds LSB and USB into SSB.)
    static const std::pair<const char16_t *, const char16_t *> kSubmodes[] = {
        {u"PSK31", u"PSK31"},
    };
    const QString m = mode.trimmed().toString().toUpper();
    for (const auto &[log, adif] : kSubmodes)
        if (m == QStringView(log))
            return QString::fromUtf16(adif);
    return {};
}

QString adifFrequency(QStringView f)
{
    // The log holds kHz ("1810.47", "432100.00") or MHz with the kHz's
    // fraction after a second point ("14.025.50"); ADIF wants MHz, with
    // every digit the log has (the point moved, nothing rounded).
    const QString t = f.trimmed().toString();
    const QStringList parts = t.split(u'.');
    // Refuses a text under three characters, one with more than two points, or one that starts
    // with a point.
    if (t.size() < 3 || parts.size() > 3 || parts[0].isEmpty())
        return {};
    for (const QString &p : parts)
        if (!p.isEmpty() && !allDigits(p))
            return {};
    QString mhz, fraction;
    // Three parts: "14.025.50" gives MHz "14" and fraction "02550", so "14.02550".
    if (parts.size() == 3) {
        mhz = parts[0];
        fraction = parts[1] + parts[2];
    } else if (parts.size() == 2 && parts[0].toLongLong() < 1000) {
        mhz = parts[0];   // MHz already ("14.025")
        fraction = parts[1];
    } else {   // kHz
        const QString khz = parts[0].rightJustified(4, u'0');
        mhz = khz.first(khz.size() - 3);
        fraction = khz.last(3) + parts.value(1);
    }
    while (mhz.size() > 1 && mhz.front() == u'0')
        mhz.remove(0, 1);
    const QString value = fraction.isEmpty() ? mhz : mhz + u'.' + fraction;
    // A value of zero, like "0.000", is no frequency.
    if (value.toDouble() <= 0)
        return {};
    return value;
}

QString adifIota(QStringView iota)
{
    const QString v = iota.trimmed().toString().toUpper();
    // Five characters at least. The first two and last three are joined by a dash, so "eu 005"
    // gives "EU-005".
    if (v.size() < 5)
        return {};
    static const QRegularExpression kRef(QStringLiteral("^(AF|AN|AS|EU|NA|OC|SA)-[0-9]{3}$"));
    const QString ref = v.first(2) + u'-' + v.last(3);
    return kRef.match(ref).hasMatch() ? ref : QString();
}

QString ascii(QStringView text)
{
    // Letters that do not decompose into a base letter and an accent.
    static const std::pair<char16_t, const char16_t *> kLetters[] = {
        {u'\u00df', u"ss"}, {u'\u00f8', u"o"}, {u'\u00d8', u"O"}, {u'\u00e6', u"ae"}, {u'\u00c6', u"AE"},
        {u'\u0142', u"l"},  {u'\u0141', u"L"}, {u'\u0153', u"oe"}, {u'\u0152', u"OE"}, {u'\u0111', u"d"}, {u'\u0110', u"D"},
    };
    QString out;
    out.reserve(text.size());
    // Form D splits an accented letter into its base letter and a combining mark; the mark is
    // outside 0x20 to 0x7E and not in the table, so it drops out.
    for (QChar c : text.toString().normalized(QString::NormalizationForm_D)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            out += c;
        } else if (c.unicode() < 0x20) {
            out += u' ';
        } else {
            for (const auto &[letter, plain] : kLetters)
                if (c == QChar(letter))
                    out += QStringView(plain);
        }
    }
    return out.trimmed();
}

QString exportHeader(QStringView version)
{
    // PROGRAMVERSION leaves out the version's first character; the text line keeps the whole
    // version.
    const QString v = version.size() > 1 ? ascii(version.mid(1)) : QString();
    QString h = QStringLiteral("ADIF Export from TevLog ") + ascii(version) + QStringLiteral("\r\n");
    // Each header field ends its own CRLF line, and EOH closes the header.
    field(h, u"ADIF_VER", u"3.1.4");
    h += QStringLiteral("\r\n");
    field(h, u"ProgramID", u"TevLog");
    h += QStringLiteral("\r\n");
    field(h, u"PROGRAMVERSION", v);
    h += QStringLiteral("\r\n<EOH>\r\n");
    return h;
}

QString exportRecord(QStringView line, const ExportOptions &o)
{
    if (logLineDeleted(line))
        return {};
    QString r;
    QString date;
    // Both dates are eight-digit yyyymmdd strings, so comparing them as text orders them like
    // dates.
    if (!opening(r, line, &date) || date < o.fromDate)
        return {};
    const Fields &f = o.fields;
    if (f.frequency)
        field(r, u"FREQ", adifFrequency(frequencyText(line)));
    field(r, u"RST_SENT", text(line, LogField::RstSent));
    field(r, u"RST_RCVD", text(line, LogField::RstReceived));
    if (f.cqZone)
        field(r, u"CQZ", zone(logField(line, LogField::CqZone).trimmed(), 40));
    if (f.qth)
        field(r, u"QTH", text(line, LogField::Qth));
    if (f.name)
        field(r, u"NAME", name(line));
    if (f.continent)
        field(r, u"CONT", continent(logField(line, LogField::Continent)));
    if (f.ituZone)
        field(r, u"ITUZ", zone(logField(line, LogField::ItuZone).trimmed(), 90));
    if (f.wpx)
        field(r, u"PFX", text(line, LogField::WpxPrefix));
    // Read once, since the IOTA of contest 122, SRX and DARC_DOK can all take it.
    const QString received = text(line, LogField::ReceivedExchange);
    if (f.iota)
        field(r, u"IOTA", adifIota(o.contest == 122 ? IOTA_aus_String_holen(received) : logField(line, LogField::Iota)));
    if (f.exchange) {
        exchange(r, u"STX", text(line, LogField::SentExchange));
        exchange(r, u"SRX", received);
    }
    if (f.locator)
        field(r, u"GRIDSQUARE", grid(logField(line, LogField::Locator)));
    if (f.usVeState)
        state(r, line);
    if (f.dok && logField(line, LogField::CountryPrefix).trimmed() == u"DL") {
        // For the first list DARC_DOK is the whole received exchange; for the second, the text
        // after its first dash. Any other contest writes no DARC_DOK.
        static const int kWhole[] = {113, 114, 117, 141, 142, 145}, kAfterDash[] = {118, 138, 139};
        if (std::find(std::begin(kWhole), std::end(kWhole), o.contest) != std::end(kWhole))
            field(r, u"DARC_DOK", received);
        else if (std::find(std::begin(kAfterDash), std::end(kAfterDash), o.contest) != std::end(kAfterDash))
            field(r, u"DARC_DOK", ascii(DOK_aus_String_holen(received)));
    }
    // The same comment goes into every record.
    field(r, u"COMMENT", ascii(o.comment));
    r += QStringLiteral("<EOR>\r\n");
    return r;
}

QString onlineRecord(QStringView line, QStringView version)
{
    const QString v = version.size() > 1 ? ascii(version.mid(1)) : QString();
    // The six is the length of the name that follows.
    QString r = QStringLiteral("<ProgramID:6>TevLog ");
    field(r, u"PROGRAMVERSION", v);
    r += QStringLiteral("<EOH> ");
    // Unlike exportRecord, there is no deleted-line or from-date check and no field switches; only
    // a line that is no QSO gives empty.
    if (!opening(r, line))
        return {};
    field(r, u"FREQ", adifFrequency(frequencyText(line)));
    field(r, u"RST_SENT", text(line, LogField::RstSent));
    field(r, u"RST_RCVD", text(line, LogField::RstReceived));
    field(r, u"CQZ", zone(logField(line, LogField::CqZone).trimmed(), 40));
    field(r, u"QTH", text(line, LogField::Qth));
    field(r, u"NAME", name(line));
    field(r, u"CONT", continent(logField(line, LogField::Continent)));
    field(r, u"ITUZ", zone(logField(line, LogField::ItuZone).trimmed(), 90));
    field(r, u"PFX", text(line, LogField::WpxPrefix));
    field(r, u"COMMENT", text(line, LogField::Comment));
    state(r, line);
    // No line break after EOR, since the text holds one record alone.
    r += QStringLiteral("<EOR>");
    return r;
}

ExportResult exportLog(const QString &logPath, const QString &adiPath, const ExportOptions &options,
                       const std::function<void(int)> &progress)
{
    ExportResult result;
    // Checked before anything is read or written, because exportRecord compares it as text.
    if (options.fromDate.size() != 8 || !QDate::fromString(options.fromDate, QStringLiteral("yyyyMMdd")).isValid()) {
        result.error = QStringLiteral("The from-date is no date: nothing exported.");
        return result;
    }
    // The list includes the log's header lines; records start at index kLogHeaderLines.
    const std::optional<QList<QString>> lines = readTextLines(logPath);
    if (!lines) {
        result.error = QStringLiteral("Logfile %1 cannot be read: nothing exported.").arg(logPath);
        return result;
    }
    // Creates the target's folder; any failure shows up when the file is opened.
    QDir().mkpath(QFileInfo(adiPath).absolutePath());
    QSaveFile out(adiPath);
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("%1 cannot be written: %2").arg(adiPath, out.errorString());
        return result;
    }
    // A log cut off in its last line (the host ended, a full disk) has no
    // line break at its end: that half line is no QSO, whatever its fields say.
    qsizetype end = lines->size();
    // Reads the file's last byte. Anything but a line feed means the last line is unfinished, so
    // it is left out and reported. This is done only when the log has lines beyond its header.
    if (QFile log(logPath); end > kLogHeaderLines && log.open(QIODevice::ReadOnly) && log.size() > 0 && log.seek(log.size() - 1)
        && log.read(1) != "\n") {
        --end;
        result.cutOffLine = true;
    }
    QString text = exportHeader(options.version);
    QElapsedTimer told;
    told.start();
    for (qsizetype i = kLogHeaderLines; i < end; ++i) {
        const QString record = exportRecord((*lines)[i], options);
        if (record.isEmpty())
            continue;
        text += record;
        ++result.records;
        // Told the count at most once every 50 ms, and not once more at the end.
        if (progress && told.elapsed() >= 50) {
            told.restart();
            progress(result.records);
        }
    }
    out.write(text.toLatin1());   // ASCII only
    // On a failed commit the old file stays as it was, and records goes back to 0 because nothing
    // was written.
    if (!out.commit()) {
        result.error = QStringLiteral("%1 cannot be written: %2").arg(adiPath, out.errorString());
        result.records = 0;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tev::adif
