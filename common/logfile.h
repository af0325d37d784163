#pragma once
// The host's log: its name (LogBase) and the fixed columns of a QSO line.
#include <QString>
#include <QStringView>

#include <array>

namespace tev {

// LASTSETUP/LOGFILE without a final ".log" (case-sensitive). The name comes
// from a file the host writes, and all worked files are named after it: a
// name that is not a bare file name gives an empty LogBase.
QString LogBase(QStringView logFile);

// One row per field of a QSO line; the first 12 lines of the log are a header.
enum class LogField {
    QsoNumber, Callsign, Date, Time, Band, RstReceived, RstSent, Name, Continent, Qth, Locator, CqZone,
    CountryPrefix, WpxPrefix, Iota, State, SentExchange, Frequency, StationNumber, ItuZone, Mode,
    ReceivedExchange, Comment,
};

struct LogColumn {
    LogField field;
    int firstColumn;   // counted from 1
    int width;
};
inline constexpr int kLogHeaderLines = 12;
inline constexpr std::array<LogColumn, 23> kLogColumns{{
    {LogField::QsoNumber, 1, 5},       {LogField::Callsign, 7, 18},          {LogField::Date, 26, 10},
    {LogField::Time, 37, 8},           {LogField::Band, 46, 3},              {LogField::RstReceived, 50, 7},
    {LogField::RstSent, 58, 7},        {LogField::Name, 66, 20},             {LogField::Continent, 69, 5},
    {LogField::Qth, 87, 20},           {LogField::Locator, 108, 6},          {LogField::CqZone, 115, 3},
    {LogField::CountryPrefix, 119, 7}, {LogField::WpxPrefix, 135, 5},        {LogField::Iota, 141, 6},
    {LogField::State, 148, 5},         {LogField::SentExchange, 160, 5},     {LogField::Frequency, 186, 12},
    {LogField::StationNumber, 199, 5}, {LogField::ItuZone, 205, 5},          {LogField::Mode, 223, 10},
    {LogField::ReceivedExchange, 256, 15}, {LogField::Comment, 272, 20},
}};

// The field's columns with leading blanks removed (trailing characters stay);
// a line shorter than the field gives what there is. The frequency loses a
// final fraction; the modes LSB and USB read as SSB.
QString logField(QStringView line, LogField field);

// Whether the host has deleted this QSO.
bool logLineDeleted(QStringView line);

} // namespace tev
