#pragma once
// WindowRegistry — Responsibilities: the tool windows of a program by their
// names ("BandMap", "CallCheck", ...): opening one on a host command (load it
// when not loaded, then show it), whether it is open, closing it, and the
// shutdown sweep in its fixed order.
// Collaborations: each window's module registers how to build its window;
// hidden windows (the command window, the MMTTY windows) register how to
// close them. A name nobody registered yet opens nothing and is never open.
//
// A window counts as open while it exists: tool windows delete themselves on
// close, so the open flag cannot go stale.
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

namespace tev {

class WindowRegistry {
public:
    using Factory = std::function<QWidget *()>;

    void registerWindow(const QString &name, Factory create);
    void registerHidden(const QString &name, std::function<bool()> isOpen, std::function<void()> close);

    // Loads the window if needed and shows it (not modally). False when no
    // such window is built into this program.
    bool open(QStringView name);
    bool isOpen(QStringView name) const;
    void close(QStringView name);
    QWidget *window(QStringView name) const;
    bool knows(QStringView name) const;

private:
    struct Entry {
        Factory create;
        QPointer<QWidget> widget;
        std::function<bool()> hiddenOpen;
        std::function<void()> hiddenClose;
        bool creating = false;   // its constructor runs (and may wait in a nested loop)
    };
    const Entry *find(QStringView name) const;
    Entry *find(QStringView name);
    std::map<QString, Entry, std::less<>> m_entries;
};

// Hooks that the digital terminal fills in: the MMVARI-in-use flag and the
// close request to MMTTY.
struct ShutdownHooks {
    std::function<void()> clearMmvariInUse;
    std::function<void()> closeMmtty;   // only called when MMTTY is connected
    std::function<bool()> mmttyConnected;
};

// The shutdown sweep's order of windows.
extern const std::array<const char16_t *, 33> kCloseAllOrder;

// Clears the MMVARI flag, asks MMTTY to close, sets programEnding and closes
// every open window in kCloseAllOrder; each window's own close handler runs.
void Close_All_Windows(WindowRegistry &windows, const ShutdownHooks &hooks, bool &programEnding);

} // namespace tev
