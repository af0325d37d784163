/*
 * Reproduces what the host writes around its log. The station's current log, named by
 * LASTSETUP/LOGFILE, is read as raw lines past kLogHeaderLines. Each line is decoded from
 * Windows-1252 and skipped when it has no call or is deleted; otherwise its call is evaluated
 * against the country files in Temp. evaluateLog writes the evaluation back into the QSO's columns
 * and saves the log only when a line changed. rebuildWorkedFiles feeds each QSO into Worked
 * collectors and saves the five worked files from them, and logQso appends one QSO line and then
 * rebuilds. Every file is saved whole through QSaveFile.
 */
#include "tools/hostsim/logrebuild.h"

#include "common/cp1252.h"
#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/temp.h"
#include "common/logfile.h"
#include "common/profile.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <map>
#include <vector>

namespace hostsim {
namespace {

// Keys in order of first appearance, each with its band markers.
class Worked {
public:
    // Adds a key once, in first-seen order, and its band marker once. For example,
    // add("DL1ABC","20"), then ("DL1ABC","40"), then ("DL1ABC","20") leaves one entry "DL1ABC"
    // with "20M 40M". An empty key is ignored; an empty band still gives the marker "M".
    void add(const QString &key, const QString &band)
    {
        if (key.isEmpty())
            return;
        // m_index maps each key to its slot in m_keys, so lookups stay logarithmic while the
        // output keeps log order.
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            it = m_index.emplace(key, m_keys.size()).first;
            m_keys.push_back({key, {}});
        }
        QString &markers = m_keys[it->second].second;
        const QString marker = band + u'M';
        // Splitting on spaces compares whole markers, so "0M" is not found inside "10M".
        if (!markers.split(u' ').contains(marker))
            markers += (markers.isEmpty() ? QString() : QStringLiteral(" ")) + marker;
    }
    // One INI-style section: "[DXCC]" and then "key=markers" for each entry, every line ending in
    // CR LF and encoded as Windows-1252.
    QByteArray section(const char *name) const
    {
        QByteArray out = QByteArray("[") + name + "]\r\n";
        for (const auto &[key, markers] : m_keys)
            out += tev::cp1252Encode(key) + '=' + tev::cp1252Encode(markers) + "\r\n";
        return out;
    }
    // One line per key, either the key itself (".cal") or its marker list (".ban"), so line n of
    // both files belongs to the same call.
    QByteArray lines(bool markers) const
    {
        QByteArray out;
        for (const auto &[key, bands] : m_keys)
            out += tev::cp1252Encode(markers ? bands : key) + "\r\n";
        return out;
    }

private:
    std::vector<std::pair<QString, QString>> m_keys;
    std::map<QString, std::size_t> m_index;
};

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed open, short
// write or commit leaves the old file in place.
bool save(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The station's current log (LASTSETUP/LOGFILE in Log/), opened; an error text when it is not.
QString openLog(const tev::ProgramFolders &folders, QFile &log, QString &logBase, QIODevice::OpenMode mode)
{
    const tev::Profile profile(folders);
    // An empty base means no log is named, and the function stops before touching any file.
    logBase = tev::LogBase(profile.read(tev::keys::lastsetup::LOGFILE));
    if (logBase.isEmpty())
        return QStringLiteral("LASTSETUP/LOGFILE names no log");
    // The path is LogPath + base + ".log", run through resolvePath; mode lets readers open the log
    // read-only and logQso open it read-write.
    log.setFileName(tev::resolvePath(folders.LogPath + logBase + QStringLiteral(".log")));
    if (!log.open(mode))
        return QStringLiteral("cannot open %1").arg(log.fileName());
    return {};
}

// The station's current log, its lines as read (CR LF ends keep their CR),
// and the evaluation's context for its calls; an error text when the log
// cannot be read.
struct StationLog {
    QString path, logBase;
    QList<QByteArray> lines;
    tev::EvaluationContext context;
};
QString readStationLog(const tev::ProgramFolders &folders, StationLog &out)
{
    QFile log;
    if (const QString error = openLog(folders, log, out.logBase, QIODevice::ReadOnly); !error.isEmpty())
        return error;
    out.path = log.fileName();
    // Splitting on '\n' alone keeps each line's CR, and a file that ends in '\n' yields an empty
    // last element; joining with '\n' gives the same bytes back.
    out.lines = log.readAll().split('\n');
    // The contest mode is read once and used for every call the log evaluates.
    out.context.contestMode = tev::Profile(folders).read(tev::keys::temp::CONTESTMODE);
    return {};
}

// Writes value into a field's columns, left- or right-aligned, padding a
// line that is shorter.
void setLogField(QString &line, tev::LogField field, const QString &value, bool right)
{
    // The loop does not stop at the first match, so every column entry for the field is written.
    for (const tev::LogColumn &c : tev::kLogColumns) {
        if (c.field != field)
            continue;
        // firstColumn counts from 1. With firstColumn 7 and width 18, a line of 10 characters is
        // first padded to 24, and then characters 7 to 24 are replaced.
        const qsizetype from = c.firstColumn - 1;
        if (line.size() < from + c.width)
            line = line.leftJustified(from + c.width);
        // The truncate flag cuts a longer value to the width, so the field never pushes the
        // following columns along.
        line.replace(from, c.width, right ? value.rightJustified(c.width, u' ', true) : value.leftJustified(c.width, u' ', true));
    }
}

// Pads a one-character zone with a leading zero: "5" becomes "05", while "14" and an empty zone
// stay as they are.
QString twoDigits(const QString &zone) { return zone.size() == 1 ? u'0' + zone : zone; }

} // namespace

QString evaluateLog(const QString &stationFolder, int *changed)
{
    const tev::ProgramFolders folders(stationFolder);
    StationLog log;
    if (const QString error = readStationLog(folders, log); !error.isEmpty())
        return error;
    QList<QByteArray> &lines = log.lines;
    const tev::CountryLoad countries = tev::readCountryFiles(folders.TempPath);
    // Without a readable, non-empty country table the log is left untouched and an error is
    // returned.
    if (!countries.failure.isEmpty() || countries.table.count() == 0)
        return QStringLiteral("no country files in %1").arg(folders.TempPath);
    int count = 0;
    for (qsizetype i = tev::kLogHeaderLines; i < lines.size(); ++i) {
        // The CR is taken off before decoding and put back when the line is written, so CR LF and
        // LF lines keep their ends.
        const bool crlf = lines[i].endsWith('\r');
        QString line = tev::cp1252Decode(crlf ? lines[i].chopped(1) : lines[i]);
        const QString call = tev::logField(line, tev::LogField::Callsign).trimmed();
        if (call.isEmpty() || tev::logLineDeleted(line))
            continue;
        const tev::CallsignInfo info = tev::evaluateCallsign(countries.table, log.context, call);
        const QString before = line;
        // Taken before the CQ zone column is overwritten, so the exchange test below compares
        // against the zone the QSO had.
        const QString oldZone = tev::logField(line, tev::LogField::CqZone).trimmed();
        setLogField(line, tev::LogField::Continent, info.Kontinent, false);
        setLogField(line, tev::LogField::CqZone, twoDigits(info.CQZone), true);
        setLogField(line, tev::LogField::CountryPrefix, info.DXCC, false);
        setLogField(line, tev::LogField::ItuZone, twoDigits(info.ITUZone), true);
        // An exchange of "14" with an old zone of "14" becomes the new zone, say "15"; any other
        // exchange is left alone. An empty exchange matches an empty old zone too.
        if (tev::logField(line, tev::LogField::ReceivedExchange).trimmed() == oldZone)
            setLogField(line, tev::LogField::ReceivedExchange, twoDigits(info.CQZone), false);
        // A line of 30 characters padded to 60 by setLogField loses its trailing spaces back down
        // to 30, while spaces within the original length and text past it stay.
        while (line.size() > before.size() && line.endsWith(u' '))
            line.chop(1);   // the line ends where it ended: the padding of its last field is not added
        if (line != before) {
            ++count;
            lines[i] = tev::cp1252Encode(line) + (crlf ? "\r" : "");
        }
    }
    // Nothing is written when no line changed; joining the lines with '\n' restores the file's
    // separators.
    if (count > 0 && !save(log.path, lines.join('\n')))
        return QStringLiteral("cannot write %1").arg(log.path);
    if (changed)
        *changed = count;
    return {};
}

QString rebuildWorkedFiles(const QString &stationFolder, int *qsoCount)
{
    const tev::ProgramFolders folders(stationFolder);
    StationLog log;
    if (const QString error = readStationLog(folders, log); !error.isEmpty())
        return error;
    const QList<QByteArray> &lines = log.lines;
    const QString &logBase = log.logBase;
    // Unlike evaluateLog, a failed or empty country load does not stop the rebuild.
    const tev::CountryTable countries = tev::readCountryFiles(folders.TempPath).table;

    Worked calls, dxcc, callArray, zones, prefixes;
    int qsos = 0;
    for (qsizetype i = tev::kLogHeaderLines; i < lines.size(); ++i) {
        // The CR is simply dropped here because these lines are only read, never written back.
        QString line = tev::cp1252Decode(lines[i]);
        line.remove(u'\r');
        const QString call = tev::logField(line, tev::LogField::Callsign).trimmed();
        if (call.isEmpty() || tev::logLineDeleted(line))
            continue;
        ++qsos;
        const QString band = tev::logField(line, tev::LogField::Band).trimmed();
        const tev::CallsignInfo info = tev::evaluateCallsign(countries, log.context, call);
        // A column filled in the QSO wins over the evaluation, which only fills what the QSO
        // leaves empty.
        auto field = [&](tev::LogField f, const QString &fallback) {
            const QString v = tev::logField(line, f).trimmed();
            return v.isEmpty() ? fallback : v;
        };
        const QString zone = twoDigits(field(tev::LogField::CqZone, info.CQZone));
        calls.add(call, band);
        dxcc.add(field(tev::LogField::CountryPrefix, info.DXCC), band);
        // The call area comes from the evaluation alone; an empty one is skipped by Worked::add.
        callArray.add(info.CallArray, band);
        zones.add(zone, band);
        prefixes.add(field(tev::LogField::WpxPrefix, info.WPX), band);
    }
    const QString base = folders.TempPath + logBase;
    // The && chain stops at the first failed save, leaving the later files as they were.
    const bool ok = save(base + QStringLiteral(".cal"), calls.lines(false))
        && save(base + QStringLiteral(".ban"), calls.lines(true))
        && save(base + QStringLiteral(".dxc"), dxcc.section("DXCC") + callArray.section("CALLARRAY"))
        && save(base + QStringLiteral(".cqz"), zones.section("CQZONE"))
        && save(base + QStringLiteral(".wpx"), prefixes.section("WPX"));
    if (!ok)
        return QStringLiteral("cannot write the worked files in %1").arg(folders.TempPath);
    if (qsoCount)
        *qsoCount = qsos;
    return {};
}

QString logQso(const QString &stationFolder, const QString &call, const QString &band)
{
    QFile log;
    QString logBase;
    if (const QString error = openLog(tev::ProgramFolders(stationFolder), log, logBase, QIODevice::ReadWrite); !error.isEmpty())
        return error;
    const QByteArray old = log.readAll();
    // The '\n' count minus the header lines, plus one, numbers the new QSO: with the header lines
    // and three QSO lines, each ending in '\n', it becomes 4. An empty or header-only log gives 1.
    const int number = std::max<int>(1, int(old.count('\n')) - tev::kLogHeaderLines + 1);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The QSO line's columns: number 1-5, call 7, date 26, time 37 (right-aligned in 8), band 46 (in 3).
    QString line = QString::number(number).rightJustified(5) + u' ' + call.leftJustified(18, u' ', true) + u' '
        + now.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + now.toString(QStringLiteral("HH:mm")).rightJustified(8)
        + u' ' + band.rightJustified(3, u' ', true) + QStringLiteral("     599     599");
    // readAll leaves the file position at the end, so the write appends. A last line without '\n'
    // first gets CR LF, so the new QSO starts a line of its own.
    QByteArray bytes = (old.isEmpty() || old.endsWith('\n') ? QByteArray() : QByteArray("\r\n")) + tev::cp1252Encode(line) + "\r\n";
    // Flushed before close so a failed write is reported here.
    if (log.write(bytes) != bytes.size() || !log.flush())
        return QStringLiteral("cannot write %1").arg(log.fileName());
    log.close();
    // The worked files are then written again from the whole log, the new QSO included.
    return rebuildWorkedFiles(stationFolder);
}

} // namespace hostsim
