#pragma once
// ADIF records from the host's fixed-column log: the export of the whole
// log from a date on (ADIFComment) and the online logger's record of one
// QSO. What is written is ADIF 3.1 a strict reader takes: bands and modes
// from ADIF's enumerations, frequencies in MHz, zones and continents only
// when they are valid, exchanges that are no numbers as STX_STRING and
// SRX_STRING, the DOK as DARC_DOK, provinces as STATE, ASCII text.
#include <QString>
#include <QStringView>

#include <functional>

namespace tev::adif {

// "<TAG:n>value " — n the value's length; an empty value is not written.
void field(QString &out, QStringView tag, QStringView value);

// IOTA_aus_String_holen: from the first continent name ("EU", "AS", "NA",
// "SA", "OC", "AF", "AN", tried in this order, any case) to the end.
QString IOTA_aus_String_holen(QStringView text);
// DOK_aus_String_holen: the text after the first "-", empty without one.
QString DOK_aus_String_holen(QStringView text);

QString adifDate(QStringView ddmmyyyy);   // "yyyymmdd"; empty when it is no date
QString adifTime(QStringView time);        // "hhmm" from "hh:mm"; empty when it is no time
QString adifBand(QStringView band);        // "160M", "70CM"; empty for a band ADIF does not know
QString adifMode(QStringView mode);        // ADIF's mode; empty for one it does not know
QString adifSubmode(QStringView mode);     // ADIF's submode ("PSK31"); empty when the mode has none
// The log's frequency columns (kHz, or MHz with points: "14051.21", "14.025.50"), without
// the host's final fraction, in MHz: "14.051"; empty when it is no frequency.
QString adifFrequency(QStringView logFrequency);
QString adifIota(QStringView iota);        // "EU-005"; empty when it is no reference
QString ascii(QStringView text);           // accents dropped, other non-ASCII characters left out, trimmed

// The field switches of the export window.
struct Fields {
    bool frequency = true, ituZone = true, qth = true, continent = true, usVeState = true, iota = true,
         exchange = true, cqZone = true, name = true, wpx = true, dok = true, locator = true;
};

struct ExportOptions {
    Fields fields;
    QString comment;      // for every record
    int contest = 100;    // TEMP/CONTESTMODE
    QString fromDate;     // "yyyymmdd"
    QString version;      // TEMP/VERSION, as the host writes it
};

// The export's header (text first, as ADIF wants) and one record; an empty
// record for a line that is not exported (deleted, before the from-date, no QSO).
QString exportHeader(QStringView version);
QString exportRecord(QStringView line, const ExportOptions &options);

// ADIF_Zeile_erzeugen: the online logger's header and record of one line.
QString onlineRecord(QStringView line, QStringView version);

struct ExportResult {
    bool ok = false;
    int records = 0;
    QString error;        // what went wrong, for the operator
    bool cutOffLine = false;   // the log ended in the middle of a line, which was not exported
};
// Log_konvertieren_ins_ADIF: the log into adiPath, replaced in one step (the
// old file stays whole when anything fails). progress is told the records
// so far now and then.
ExportResult exportLog(const QString &logPath, const QString &adiPath, const ExportOptions &options,
                       const std::function<void(int)> &progress = {});

} // namespace tev::adif
