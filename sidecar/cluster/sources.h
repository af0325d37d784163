#pragma once
// The cluster's sources as pure parts: the telnet host list, the telnet and
// TNC line assembly (with the prompt rule and the telnet negotiation taken
// out of the text), and the station network's files.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace tev::cluster {

// One entry of telnet.txt: "name;second field;host[:port]".
struct TelnetHost {
    QString name, second, host;
    quint16 port = 23;
};
std::optional<TelnetHost> parseHostEntry(QStringView entry);
// The entries of telnet.txt, trimmed, without empty lines (none when missing).
QStringList readHostList(const QString &path);

// Longest line kept; a line that grows beyond it is handed on in pieces, so a
// peer that never ends its line cannot grow our memory.
inline constexpr qsizetype kMaxLine = 4096;

// Longest option sub-negotiation skipped; a longer one (a peer that never
// ends it, a raw 255 250 in its text) ends there, or at a line end, and the
// rest is text again.
inline constexpr int kMaxSubNegotiation = 64;

class TelnetAssembler {
public:
    // The lines completed by data (more than one character each), and in
    // replies what to answer the peer's option negotiation with (we refuse
    // every option: a plain line-mode terminal). The blanks after a prompt
    // belong to it, not to the next line.
    QStringList feed(QByteArrayView data, QByteArray *replies = nullptr);
    // A new connection: nothing of the last one's half line or negotiation.
    void reset() { *this = TelnetAssembler(); }

private:
    QString m_line;
    enum class Telnet { Data, Iac, Option, Sub, SubIac } m_state = Telnet::Data;
    quint8 m_verb = 0;
    int m_subBytes = 0;
    bool m_afterPrompt = false;
};

class TncAssembler {
public:
    explicit TncAssembler(bool terminalMode) : m_terminal(terminalMode) {}
    void setTerminalMode(bool on) { m_terminal = on; }
    QStringList feed(QByteArrayView data);

private:
    bool m_terminal;
    QString m_line;
};

// A file of the station network: lines ended by CR LF, written only when the
// folder exists. Returns whether it was written.
bool writeNetworkFile(const QString &folder, const QString &name, const QStringList &lines);

// The prompts a telnet node asks for the call with (answered by the
// automatic login; a password prompt is not).
bool isLoginPrompt(QStringView line);

// The TNC's framing. In WA8DED host mode a command is ESC, the command and
// CR; in terminal mode the TNC is first put into command mode with Ctrl-C
// (and a pause of kTncCommandPauseMs), then the command and CR follow. Text
// for the channel is the text and CR in both modes.
inline constexpr int kTncCommandPauseMs = 300;
QByteArray tncHostCommand(QStringView command);
QByteArray tncText(QStringView text);
inline constexpr QByteArrayView kTncCommandMode{"\x03"};
// Once the port is open: the TNC into its mode.
inline constexpr QByteArrayView kTncTerminalStart{"\x03\x03\x03\r\x03\x03\x03\r\r\rNEWMODE ON\r"};
inline constexpr QByteArrayView kTncHostStart{"\x1B\r\x1B" "E 1\r\x1BJHOST 0\r\x1B" "A 1\r\x1BY 2\r\x1BS 1\r\x1B\r\x1B\r"};
// Before each closing command in terminal mode.
inline constexpr QByteArrayView kTncTerminalBreak{"\x03\x03\x03\r"};

} // namespace tev::cluster
