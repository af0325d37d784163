#pragma once
// The host's window, as the companions see it on Linux: the bus window
// "TevLog". SETUP/MAIN-HWND holds the host's process id, or, when a bridge
// session serves the station (the host runs under Wine; the session file
// names the station's folder), the host's Wine window handle, which only the
// bridge (bus name org.tevlog.bridge) can look up. Which of the two it is is
// never guessed from the number. The host counts as gone when the value is
// 0, or no such process lives, or the bridge finds no such window (or one
// without a child).
#include <QString>
#include <QtGlobal>

#include <qnamespace.h>

namespace tev {

class Profile;

namespace platform {

inline constexpr const char16_t *kHostWindowTitle = u"TevLog";
inline constexpr const char *kBridgeService = "org.tevlog.bridge";
inline constexpr const char *kBridgeInterface = "org.tevlog.Bridge";

// The host watch of every program: is the host of MAIN-HWND still there?
// With a bridge session for the station, asked of the bridge. A bridge that
// is down (being started again) or does not answer in time gives no verdict
// (true: look again at the next tick) until it has been silent for graceMs;
// then the host counts as gone.
inline constexpr int kBridgeGraceMs = 60000;
bool hostAlive(const Profile &profile);
bool hostAlive(qint64 handle, const QString &programPath, int graceMs = kBridgeGraceMs);

// Where a bridge session is kept: TEVLOG_BRIDGE_SESSION, else
// tevlog-bridge.session in the user's runtime folder. It holds "PORT TOKEN"
// and a line "station FOLDER".
QString bridgeSessionFile();
// Whether a bridge session serves the station in programPath.
bool bridgeServes(const QString &programPath);

// A process with this id lives (zombies count as ended).
bool hostProcessAlive(qint64 handle);
// The parent of a process; 0 when unknown.
quint32 parentProcess(quint32 pid);

} // namespace platform

// Asks the host to bring its window to the front (no-op for MAIN-HWND 0).
void Host_To_Front(const Profile &profile);

// The keys a tool window may pass on to the host: Windows virtual-key codes.
struct HostKey {
    int code;
    const char *name;
};
// Name of a forwarded key, or nullptr when the key is not passed on.
const char *hostKeyName(int virtualKey);
// Modifier state (1 Shift, 2 Ctrl, 4 Alt) to the modifier that is held;
// 0 and every combination give no modifier.
int hostKeyModifier(int modifierState);

// A Qt key as the Windows virtual-key code of the same key (0 for keys the
// host is never given), and Qt's modifiers as the state 1 Shift, 2 Ctrl, 4 Alt.
int virtualKeyFor(int qtKey);
int modifierStateFor(Qt::KeyboardModifiers modifiers);

// Passes a key press on to the host: Host_To_Front, a pause of waitMs (200 in
// the windows) so the host is in front, then the key with its modifier.
void Key_To_Host(const Profile &profile, int virtualKey, int modifierState, int waitMs = 200);

} // namespace tev
