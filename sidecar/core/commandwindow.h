#pragma once
// CommandWindow (DummyForm1, DummyForm2 in the second-radio copy) —
// Responsibilities: the hidden window through which the host commands
// sidecar (message 2053, TevLog_Messages), and its supervision timer Timer1
// (535 ms; 537 ms in DummyForm2): the host's one-shot start command, the
// running mark TEMP/SIDECARRUN, the host state, closing windows the host
// switched off, following the host's minimise and restore, the host watch
// and the shutdown. The process lives as long as this window.
// Collaborations: Station (flags, windows, command actions); the window bus.
#include "common/keys/key.h"
#include "common/platform/windowbus.h"

#include <QObject>
#include <QTimer>

namespace tev {

struct Station;
struct StationWindows;

inline constexpr quint32 kHostCommandMessage = 2053;

// The window switch keys: the host sets them to 0 to close the windows.
struct SwitchKey {
    NumberKey key;
    const char16_t *window, *secondWindow;
};
extern const std::array<SwitchKey, 10> kWindowSwitchKeys;

// The windows that follow the host's minimise and restore, in order.
extern const std::array<const char16_t *, 15> kFollowingWindows;

// Host commands that open a window.
struct OpenCommand {
    int code;
    const char16_t *window;
};
extern const std::array<OpenCommand, 18> kOpenCommands;

class CommandWindow final : public QObject {
    Q_OBJECT
public:
    CommandWindow(StationWindows &ui, bool secondRadio);
    ~CommandWindow() override;

    QString title() const { return m_bus.title(); }
    // Claims the title on the bus, marks sidecar running and starts Timer1.
    bool open();
    // Marks sidecar ended and releases the title; closed() follows.
    void close();
    bool isOpen() const { return m_bus.isOpen(); }

    // The replaced window procedure: acts on message 2053 only.
    void TevLog_Messages(quint32 msg, quint64 wParam);
    void Timer1_Timer();

Q_SIGNALS:
    // The window is gone: the program's main ends the process on it.
    void closed();

private:
    void runCommand(int code);
    void Window_Switch_Off();
    void FensterMinimierenMaximieren();
    void shutDown();

    StationWindows &m_ui;

    Station &m_station;
    const bool m_second;
    platform::MessageWindow m_bus;
    QTimer m_timer1;
    int m_seenVisibility = 0;
};

} // namespace tev
