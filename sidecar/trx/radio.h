#pragma once
// A radio family's CAT protocol as pure functions: what to send to poll,
// what a received text reports, and what to send for a frequency, mode or
// RIT request. No port, no timers: the link (TrxLink) sends and reads.
//
// A family reads a frequency field as MHz text (the integer part, a point,
// four decimals: "14.0253") into hertz. Requested frequencies are digits with
// or without points ("14.0253", "07.0253", "14025.3", "07025.30"); each
// family reads them by the number of digits.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

// The link keeps the radio's frequency in hertz; text is only what the
// radio sends and what TEVLOG.INI holds.
using Hertz = qint64;
// A reported frequency (MHz, digits with at most one point: "14.0253"), or
// nothing when the text is not one.
std::optional<Hertz> reportedHertz(QStringView mhz);

} // namespace tev

namespace tev::trx {

// What one answer of the radio says: its frequency in hertz, read from the
// answer's frequency field (MHz text, "14.0253"), and its mode.
struct Reading {
    Reading() = default;
    Reading(QStringView mhz, QString mode = {}) : mode(std::move(mode)) { setFrequency(mhz); }
    // An empty field reports nothing; a field that holds no number is unreadable.
    void setFrequency(QStringView mhz);

    std::optional<Hertz> frequency;   // none reported (or unreadable)
    bool unreadable = false;          // a frequency field without a number: the next one counts whatever it is
    QString mode;                     // empty: none reported
};

struct Poll {
    QByteArray bytes;
    bool clearInput = true;   // empty the port's input buffer before sending
};

// One step of a setting sequence; after a step with waitAfter the link waits
// 500 ms (events run) and empties the input buffer.
struct Step {
    QByteArray bytes;
    bool waitAfter = false;
};
using Steps = std::vector<Step>;

class RadioProtocol {
public:
    virtual ~RadioProtocol() = default;
    virtual Poll poll() = 0;                                    // <group>_FrequenzAnfordern
    virtual Reading read(QByteArrayView received) = 0;          // <group>_Datenaufbereiten
    virtual Steps setFrequency(QStringView text, int vfo) = 0;  // <group>_FrequenzSetzen
    virtual QByteArray setMode(QStringView mode) = 0;           // <group>_ModeSetzen
    virtual QByteArray clearRit() = 0;                          // <group>_RIT_zuruecksetzen; empty: nothing
    virtual QByteArray startCommand() { return {}; }            // sent once when the link starts
    // Polls it takes to read frequency and mode once each (a radio asked
    // for one at a time takes two).
    virtual int pollsPerState() const { return 1; }
};

// The protocol of a radio type of the setup list, or null for the types that
// have none here ("NONE", "JST", "FT767", the "on PTC-II" types): their port
// is opened and nothing is sent.
std::unique_ptr<RadioProtocol> makeRadio(QStringView type, QStringView icomAddress);

// The group name of a type ("KENWOOD" -> "Kenwood", "FT1000D" -> "FT1000"), or empty.
QString radioGroup(QStringView type);

// The receive filters of the FT1000, FT1000D, FT1000MP and FT920: their
// types ("FT1000,FT1000D,FT1000MP,FT920," contains the type, without regard
// to case), the parameter byte of "Filter 1" to "Filter 5", and the command.
bool filterCapable(QStringView type);
inline constexpr std::array<quint8, 5> kFilterCodes{4, 0, 1, 2, 3};
QByteArray filterCommand(int choice);   // 00 00 00 code 8C, choice 0..4

// The type list of the setup window, in order.
extern const std::vector<const char *> kRadioTypes;

// CI-V frame: FE FE <to> <from> <body> FD.
QByteArray civFrame(quint8 to, quint8 from, QByteArrayView body);

// Shared helpers of the families.
QString digitsOf(QStringView requested);                 // the points removed; empty unless digits and points, at most 12
// A request's digits made as long as the radio's command wants them: by the
// number of digits, the zeros that go before and after (one row a count;
// other counts stay as they are).
struct DigitPadding {
    int digits, before, after;
};
QString padDigits(const QString &digits, std::initializer_list<DigitPadding> rows);
QString pointBeforeLastFour(QStringView digits);         // "140253" -> "14.0253"; too short: empty
QByteArray packedBcd(QStringView digits);                // "14025300" -> 14 02 53 00; a bad pair: empty
QString byteHex(quint8 b);                               // two upper-case hexadecimal digits
// The IF answer's frequency of the Kenwood and the FT2000: character 7, or 6
// and 7 when 6 is not "0", a point, characters 8 to 11 (counted from 1).
QString ifAnswerFrequency(QByteArrayView answer);
std::unique_ptr<RadioProtocol> makeKenwood();
std::unique_ptr<RadioProtocol> makeTenTec();
std::unique_ptr<RadioProtocol> makeOrion();
std::unique_ptr<RadioProtocol> makeFtdx9000();
std::unique_ptr<RadioProtocol> makeFt2000();
std::unique_ptr<RadioProtocol> makeIcom(QStringView address);
// FT1000, FT1000MP, FT990, FT920, FT890, FT100 (yaesufivebyte.cpp).
std::unique_ptr<RadioProtocol> makeYaesuFiveByte(QStringView model);
std::unique_ptr<RadioProtocol> makeFt817(QStringView type);

} // namespace tev::trx
