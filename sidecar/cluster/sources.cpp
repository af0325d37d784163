/*
 * Pure helpers for the cluster sources: parsing telnet.txt entries, turning telnet and TNC byte
 * streams into text lines, TNC framing and writing network files. TelnetAssembler::feed runs a
 * state machine over each byte. It strips telnet commands and writes refusals into the replies
 * buffer, then applies the shared line rule: endLine hands on only lines longer than one
 * character, and kMaxLine splits lines that never end. Both assemblers keep their half line
 * between calls, so the bytes may arrive in any chunking.
 */
#include "sidecar/cluster/sources.h"

#include "common/cp1252.h"
#include "common/logging.h"
#include "common/textlines.h"

#include <QDir>
#include <QSaveFile>

#include <array>

namespace tev::cluster {

namespace {

constexpr quint8 IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// Prompts that end a line at once, so a prompt without a line end shows;
// the first three ask for the call.
constexpr std::array<const char16_t *, 5> kPrompts{u"login:", u"Login:", u"Please enter your call:", u"password:",
                                                   u"Password:"};
// The first kLoginPrompts entries of kPrompts are the call prompts, so the password prompts must
// stay after them.
constexpr std::size_t kLoginPrompts = 3;

bool isPrompt(const QString &line)
{
    for (const char16_t *p : kPrompts)
        if (line == QStringView(p))
            return true;
    return false;
}

void endLine(QString &line, QStringList &lines)
{
    // A line of zero or one character is dropped, so a bare CR LF pair or a lone stray character
    // never reaches the window.
    if (line.size() > 1)
        lines.append(line);
    line.clear();
}

} // namespace

bool isLoginPrompt(QStringView line)
{
    for (std::size_t i = 0; i < kLoginPrompts; ++i)
        if (line == QStringView(kPrompts[i]))
            return true;
    return false;
}

QByteArray tncHostCommand(QStringView command) { return '\x1B' + command.toLatin1() + '\r'; }

QByteArray tncText(QStringView text) { return text.toLatin1() + '\r'; }

std::optional<TelnetHost> parseHostEntry(QStringView entry)
{
    const qsizetype p1 = entry.indexOf(u';');
    if (p1 < 0)
        return std::nullopt;
    const qsizetype p2 = entry.indexOf(u';', p1 + 1);
    if (p2 < 0)
        return std::nullopt;
    // The colon is looked for only after the second semicolon. "a;b;h:7300" gives host h and port
    // 7300. A port of 0, one above 65535 or one that is not a number falls back to 23.
    const qsizetype p3 = entry.indexOf(u':', p2 + 1);
    TelnetHost h;
    h.name = entry.left(p1).trimmed().toString();
    h.second = entry.sliced(p1 + 1, p2 - p1 - 1).trimmed().toString();
    if (p3 < 0) {
        h.host = entry.sliced(p2 + 1).trimmed().toString();
    } else {
        h.host = entry.sliced(p2 + 1, p3 - p2 - 1).trimmed().toString();
        bool ok = false;
        const uint port = entry.sliced(p3 + 1).trimmed().toUInt(&ok);
        h.port = ok && port > 0 && port < 65536 ? quint16(port) : 23;
    }
    return h;
}

QStringList readHostList(const QString &path)
{
    QStringList entries;
    if (const auto lines = readTextLines(path))
        for (const QString &l : *lines)
            if (!l.trimmed().isEmpty())
                entries.append(l.trimmed());
    return entries;
}

QStringList TelnetAssembler::feed(QByteArrayView data, QByteArray *replies)
{
    QStringList lines;
    for (char ch : data) {
        const quint8 b = quint8(ch);
        switch (m_state) {
        case Telnet::Data:
            if (b == IAC) {
                m_state = Telnet::Iac;
                continue;
            }
            break;
        case Telnet::Iac:
            // For IAC IAC the state goes back to Data and the code breaks to the text rules, which
            // append byte 255 as a character.
            if (b == IAC) {   // an escaped 255 is a character
                m_state = Telnet::Data;
                break;
            }
            if (b >= WILL && b <= DONT) {
                m_verb = b;
                m_state = Telnet::Option;
            } else {
                // A two-byte command other than SB is skipped whole. SB starts skipping a
                // sub-negotiation and restarts its byte count.
                m_state = b == SB ? Telnet::Sub : Telnet::Data;
                m_subBytes = 0;
            }
            continue;
        case Telnet::Option:
            if (replies) {   // refuse: DONT for WILL, WONT for DO
                if (m_verb == WILL)
                    replies->append(char(IAC)).append(char(DONT)).append(char(b));
                else if (m_verb == DO)
                    replies->append(char(IAC)).append(char(WONT)).append(char(b));
            }
            // WONT and DONT get no answer, and the option byte itself is never text.
            m_state = Telnet::Data;
            continue;
        case Telnet::Sub:
        case Telnet::SubIac:
            // The byte that ends the skipping falls through as text, so a CR or LF here still ends
            // the current line.
            if (++m_subBytes > kMaxSubNegotiation || b == '\r' || b == '\n') {
                m_state = Telnet::Data;   // never ended, or a line end: text again from here
                break;
            }
            if (m_state == Telnet::SubIac)
                m_state = b == SE ? Telnet::Data : Telnet::Sub;
            else if (b == IAC)
                m_state = Telnet::SubIac;
            continue;
        }
        if (b == '\n' || b == '\r' || b == 0 || b == 7) {
            endLine(m_line, lines);
            m_afterPrompt = false;
            continue;
        }
        if (m_afterPrompt && b == ' ')
            continue;   // "login: ": the blank is the prompt's
        m_afterPrompt = false;
        m_line.append(cp1252Char(ch));
        // The prompt test runs after every byte, so "login:" ends its line as soon as the colon
        // arrives, even when the node sends no line end.
        if (isPrompt(m_line)) {
            endLine(m_line, lines);
            m_afterPrompt = true;
        } else if (m_line.size() >= kMaxLine) {
            endLine(m_line, lines);
        }
    }
    return lines;
}

QStringList TncAssembler::feed(QByteArrayView data)
{
    QStringList lines;
    for (char ch : data) {
        // Terminal mode ends lines on CR as well as LF. Host mode ends them on LF only and drops
        // CR. Either way CR LF gives one line, because the empty second line is dropped.
        if (ch == '\n' || (m_terminal && ch == '\r')) {
            endLine(m_line, lines);
            continue;
        }
        if (ch == '\0' || (!m_terminal && ch == '\r'))
            continue;
        m_line.append(cp1252Char(ch));
        if (m_line.size() >= kMaxLine)
            endLine(m_line, lines);
    }
    return lines;
}

bool writeNetworkFile(const QString &folder, const QString &name, const QStringList &lines)
{
    if (!QDir(folder).exists()) {
        qCDebug(lcCluster) << "no network folder" << folder << "for" << name;
        return false;
    }
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += cp1252Encode(l) + "\r\n";
    QSaveFile file(QDir(folder).filePath(name));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    qCWarning(lcCluster) << "network file" << file.fileName() << "not written:" << file.errorString();
    return false;
}

} // namespace tev::cluster
