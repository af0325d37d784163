/*
 * Answers whether the host program is still running, and sends it activation requests and key
 * presses. A handle is normally checked as a process id through kill and /proc. When the session
 * file names this program as a station the bridge serves, the bridge is asked over the session
 * D-Bus instead, with a grace period while it stays silent. The key helpers translate between Qt
 * key codes, the host's virtual-key numbers and its modifier bits. Key_To_Host posts a key only if
 * it has a name here.
 */
#include "common/platform/host.h"

#include "common/folders.h"
#include "common/keys/setup.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "common/utilities.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <csignal>

namespace tev {
namespace platform {

namespace {

// The fields of /proc/<pid>/stat after the command name (which may hold
// blanks and parentheses): state, parent, ...; empty when unreadable.
QList<QByteArray> processStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name sits in parentheses and may contain ')' itself, so the last one marks its
    // end. The fields start two characters later, after the blank.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>{} : text.mid(close + 2).split(' ');
}

} // namespace

bool hostProcessAlive(qint64 handle)
{
    // The handle must fit a positive pid_t, so zero, negatives and anything above 0x7fffffff are
    // never treated as a live process.
    if (handle <= 0 || handle > 0x7fffffff)
        return false;
    // EPERM means the process exists but belongs to another user, so only other errors count as
    // gone.
    if (::kill(static_cast<pid_t>(handle), 0) != 0 && errno != EPERM)
        return false;
    // An ended child that nobody reaped yet still answers kill(); its state is 'Z'.
    const QList<QByteArray> fields = processStat(handle);
    // An unreadable stat counts as alive; only the states 'Z' and 'X' count as ended.
    return fields.isEmpty() || fields[0].isEmpty() || (fields[0][0] != 'Z' && fields[0][0] != 'X');
}

QString bridgeSessionFile()
{
    const QString given = qEnvironmentVariable("TEVLOG_BRIDGE_SESSION");
    if (!given.isEmpty())
        return given;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tevlog-bridge.session");
}

bool bridgeServes(const QString &programPath)
{
    QFile session(bridgeSessionFile());
    if (!session.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB are read, and only the first "station " line decides. Paths are
    // compared after cleanPath, so "a//b/" matches "a/b".
    for (const QByteArray &line : session.read(64 * 1024).split('\n'))
        if (line.startsWith("station "))
            return QDir::cleanPath(QFile::decodeName(line.mid(8).trimmed())) == QDir::cleanPath(programPath);
    return false;
}

bool hostAlive(const Profile &profile)
{
    // MAIN_HWND defaults to 0, which the overload below reports as not alive.
    return hostAlive(profile.read(keys::setup::MAIN_HWND), profile.folders().ProgramPath);
}

bool hostAlive(qint64 handle, const QString &programPath, int graceMs)
{
    if (handle == 0)
        return false;
    if (!bridgeServes(programPath))
        return hostProcessAlive(handle);
    // Since when the bridge has given no answer (invalid: it answered last time).
    static QElapsedTimer silent;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBridgeService), QStringLiteral("/"),
                                                       QString::fromLatin1(kBridgeInterface), QStringLiteral("HostAlive"));
    // A stopped bridge is not launched by this call; the call fails instead and falls into the
    // grace period.
    call.setAutoStartService(false);
    call << qulonglong(handle);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        silent.invalidate();
        return reply.arguments().constFirst().toBool();
    }
    // The bridge is down (its halves are started again) or the Wine side is
    // slow: a window handle cannot be looked up here, so no verdict for a while.
    if (!silent.isValid())
        silent.start();
    // The timer is static, so one silence is shared by every caller. With graceMs 5000, calls 1 s
    // and 4 s into the silence give true and one at 6 s gives false. Any answer resets the clock.
    return silent.elapsed() < graceMs;
}

quint32 parentProcess(quint32 pid)
{
    const QList<QByteArray> fields = processStat(pid);
    // After the state comes the parent id; 0 when stat cannot be read.
    return fields.size() > 1 ? fields[1].toUInt() : 0;
}

} // namespace platform

namespace {

// Tab, Enter, Esc, the block of cursor keys, digits, letters and F1 to F12.
constexpr std::array kSpecialKeys{
    HostKey{9, "Tab"},        HostKey{13, "Enter"},     HostKey{27, "Esc"},   HostKey{33, "Page Up"},
    HostKey{34, "Page Down"}, HostKey{35, "End"},       HostKey{36, "Home"},  HostKey{37, "Left arrow"},
    HostKey{38, "Up arrow"},  HostKey{39, "Right arrow"}, HostKey{40, "Down arrow"}, HostKey{45, "Insert"},
    HostKey{46, "Delete"}};

constexpr std::array<const char *, 12> kFunctionKeys{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                     "F7", "F8", "F9", "F10", "F11", "F12"};
constexpr const char *kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char *kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

} // namespace

const char *hostKeyName(int key)
{
    for (const HostKey &k : kSpecialKeys)
        if (k.code == key)
            return k.name;
    // Digits and capitals use their ASCII codes and F1 to F12 run from 112 to 123, so each range
    // indexes its table: 114 gives "F3".
    if (key >= 48 && key <= 57)
        return kDigits[key - 48];
    if (key >= 65 && key <= 90)
        return kLetters[key - 65];
    if (key >= 112 && key <= 123)
        return kFunctionKeys[key - 112];
    // nullptr marks a key the host is never sent; Key_To_Host checks for it.
    return nullptr;
}

int hostKeyModifier(int state)
{
    // Only a single modifier passes (1 Shift, 2 Control, 4 Alt); a combination such as 3 becomes
    // 0.
    return state == 1 || state == 2 || state == 4 ? state : 0;
}

int virtualKeyFor(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;   // the same codes as the ASCII digits and capitals
    // Key_F3 gives 112 + 2 = 114, the code hostKeyName names "F3".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    struct Pair {
        int qt, vk;
    };
    // Both Return and the keypad's Enter map to 13.
    static constexpr Pair kKeys[] = {{Qt::Key_Tab, 9},       {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
                                     {Qt::Key_Escape, 27},   {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34},
                                     {Qt::Key_End, 35},      {Qt::Key_Home, 36},    {Qt::Key_Left, 37},
                                     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},
                                     {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46}};
    for (const Pair &p : kKeys)
        if (p.qt == key)
            return p.vk;
    // 0 has no name in hostKeyName, so Key_To_Host drops such a key.
    return 0;
}

int modifierStateFor(Qt::KeyboardModifiers m)
{
    // Bits combine here (Shift with Control gives 3), but hostKeyModifier keeps only single bits.
    return (m.testFlag(Qt::ShiftModifier) ? 1 : 0) | (m.testFlag(Qt::ControlModifier) ? 2 : 0)
        | (m.testFlag(Qt::AltModifier) ? 4 : 0);
}

void Host_To_Front(const Profile &profile)
{
    // Posted only when the host has published a handle; the message is addressed by the host
    // window's title.
    if (profile.read(keys::setup::MAIN_HWND) != 0)
        platform::postMessageUnchecked(platform::kHostWindowTitle, platform::WM_ACTIVATE, 1, 0);
}

void Key_To_Host(const Profile &profile, int virtualKey, int modifierState, int waitMs)
{
    // An unnamed key returns before the host is raised, so nothing at all happens for it.
    if (!hostKeyName(virtualKey))
        return;
    // The key is posted only after the activation request and a pause of waitMs.
    Host_To_Front(profile);
    Wait_Ms(waitMs);
    platform::postMessageUnchecked(platform::kHostWindowTitle, platform::WM_KEYDOWN, quint64(virtualKey),
                                   hostKeyModifier(modifierState));
}

} // namespace tev
