#pragma once
// What a word of received text is, and what the terminal finds in the text
// as it arrives: the callsign at a word end, a known callsign from the
// master list inside run-together text, and the contest exchange after a
// report. Plain classes over the received-text model; the window mirrors the
// rewrites they make into its view and writes what they hand to the host.
#include "common/exacthash.h"
#include "sidecar/digital/receivedtext.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tev::digital {

// Callsign_Shape_Check: w in capitals. Rejects report numbers, words and
// exchange pieces; accepts the shapes of real callsigns (K1ABC, 4X1AB, DL7TEV/P).
bool Callsign_Shape_Check(QStringView w);

// The first test of a clicked word (in capitals): no "599", "TOO" or "-", no
// number at either end, 3 to 13 characters, and a callsign's shape.
bool clickedWordIsCall(QStringView w);

// A callsign's worked status on the current band (0 call list not loaded,
// 1 not worked, 2 worked on another band, 3 dupe) and whether it brings a
// multiplier still needed (asked only for status 1 and 2).
struct CallVerdict {
    int status = 0;
    bool multiplier = false;
};
RxStyle statusStyle(CallVerdict v);

// What the recognisers read from the host and the settings. The values are
// refreshed before each received piece; the functions ask the station files.
struct DetectionContext {
    QString ownCall;
    QString rxCall;          // the host's callsign field
    int contest = 100;       // TEMP/CONTESTMODE
    QString ex, dxccSum;     // the contest's EX and DXCCSUM
    QString actualUtc;       // "HH:MM"
    int year = 2026;         // this year (UTC): the latest year licensed
    bool callTakeOver = true, masterCallCheck = true, autoReport = false;
    std::function<CallVerdict(const QString &call)> judge;
    std::function<int(const QString &call)> qtcCount;                  // contest 119
    std::function<QString(const QString &key)> fromLog;               // DATAFROMLOG, empty when missing
    // The state list file's value for a word in a country's section, "UNKNOWN" when not there.
    std::function<QString(const QString &file, const QString &country, const QString &word)> stateList;
};

// A piece of text in a style of the received view.
struct Span {
    QString text;
    RxStyle style = RxStyle::Base;
};
// The last characters of the received text, written again as spans.
struct TailRewrite {
    QString replaced;   // the text that was there (with its CR LF pairs)
    std::vector<Span> spans;
};

// What the recognisers found in one piece of received text.
struct Detected {
    std::vector<TailRewrite> rewrites;                     // made in the model; the view follows
    std::vector<std::pair<QString, QString>> toHost;        // DATAFROMDIGI keys and values, in order
    bool autoCqOff = false;
    QString detectedCall;                                  // for Last_Detected_Call
    QString message;                                       // a box for the operator (a clicked word)
};

// The master call list: every callsign of MasterRTTY.dat, searched exactly.
class MasterCalls {
public:
    // MasterCall_Index_Load from MasterRTTY.str (three lines: " ", the calls
    // each followed by a blank, " "). False when it cannot be read.
    bool load(const QString &indexPath);
    bool loaded() const { return m_loaded; }
    bool contains(QStringView call) const { return m_calls.find(call) != m_calls.end(); }
    int size() const { return int(m_calls.size()); }
    void clear();

    // MasterCall_Index_Build: the calls of MasterRTTY.dat, one a line, as the
    // index line. `line` is told each line read (number from 1, the line).
    static std::optional<QString> readList(const QString &listPath,
                                           const std::function<void(int, const QString &)> &line = {});
    // Writes the index file whole (replacing it in one step); false on failure.
    static bool writeIndex(const QString &indexPath, const QString &calls);

private:
    std::unordered_set<QString, ExactHash, ExactEqual> m_calls;
    bool m_loaded = false;
};

// Word_End_Detection: run before a blank or line end is added to the text.
void Word_End_Detection(ReceivedText &text, const DetectionContext &context, Detected &out);

// RufzeichenMasterCallErkennung: run before every received piece; the gap
// counts pieces since the last hit.
void masterCallRecognition(ReceivedText &text, const MasterCalls &master, int &gap, const DetectionContext &context,
                           Detected &out);

} // namespace tev::digital
