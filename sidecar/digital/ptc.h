#pragma once
// The SCS PTC-II in its terminal mode, as the digital terminal drives it:
// a command is ESC, the command text and CR; plain text written to the port
// is transmitted; character 25 switches to transmit, character 4 back to
// receive once the text before it has gone out. The received stream carries
// text and the status: RS (30) and the status byte after it (SCS's manual,
// STatus: "30, S"; with ST 2 the controller sends it on every change, and
// RS sent to it asks for it). The status byte: bit 7 always 1, bits 6-4 the
// mode, bit 3 the direction (1: the controller sends), bits 2-0 the state.
// A byte of 200 or more without RS before it is text (an accented letter
// in PSK31, or noise). Bytes only; the port is the terminal's.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tev::digital::ptc {

inline constexpr char kEscape = 27;
inline constexpr char kTransmit = 25;          // changeover: transmit
inline constexpr char kReceiveAfterText = 4;   // back to receive after the queued text
inline constexpr char kStatusHeader = 30;      // RS: a status follows; sent to the controller, asks for it

// ESC, text, CR.
QByteArray command(QStringView text);
// SCSPTC_Initialisieren's writes: CR, CR, "ESC 27" CR, the setup commands,
// the tones (MARK m, SPACE  s: the number after a blank of its own), V and CLR.
QByteArray initialSequence(int markFrequency, int shift);
// SCSPTC_DEInitialisieren.
QByteArray closingSequence();
// The mode switches' commands before their pause.
QByteArray rttySequence();
QByteArray bpskSequence();

// Text for the air: typed or macro text in Windows-1252 without the bytes
// that would act on the controller (ESC, the changeover characters, other
// control codes); line ends stay.
QByteArray airText(QStringView text);

// What a read of the port brings, in order: received text for AddChar and
// the transmit state of each status. A block of more than 10 characters is
// one piece of text (a trailing CR cut off, the word mark to be reset); its
// statuses still count, so the transmit state never sticks on a status
// inside a long block.
struct Event {
    QString text;                       // empty for a status byte
    std::optional<bool> transmitting;   // set for a status byte
};
struct Reading {
    std::vector<Event> events;
    bool block = false;   // the text came as one block
};
// SCSPTC_DatenEmpfang: reads the port's bytes as they come; an RS at the
// end of one read frames the first byte of the next.
class Receiver {
public:
    Reading SCSPTC_DatenEmpfang(QByteArrayView bytes);

private:
    bool m_afterHeader = false;
};

} // namespace tev::digital::ptc
