#pragma once
// Window messages over the D-Bus session bus.
//
// A hidden window that others address by title ("DummyForm1", "TevLog", ...)
// owns the bus name org.tevlog.w.<Title> (characters outside [A-Za-z0-9_]
// become '_') and serves object "/" with interface org.tevlog.Window, method
// Post(u msg, t wParam, x lParam). Posting is a call without a reply, so the
// sender never waits and messages from one sender arrive in order. Send
// (same arguments) is SendMessage: its reply comes when the message has been
// handled (a keyer's character has been keyed), so the sender paces itself. Each window
// has a bus connection of its own: one process can hold several windows.
// "Find a window by title" = its bus name has an owner.
#include <QObject>
#include <QString>
#include <QStringView>
#include <QtDBus/QDBusContext>
#include <QtDBus/qtdbusglobal.h>

#include <map>
#include <optional>

class QDBusConnection;

namespace tev::platform {

inline constexpr const char *kWindowInterface = "org.tevlog.Window";
inline constexpr quint32 WM_ACTIVATE = 0x0006;
inline constexpr quint32 WM_KEYDOWN = 0x0100;

QString busNameForTitle(QStringView title);
// The title of a window's bus name (as busNameForTitle made it); empty for
// a name that is no window's.
QString titleForBusName(QStringView busName);

// A bus connection of its own (named connectionName) that serves object on
// "/" and owns busName. False, with nothing held, when there is no bus or
// another process owns the name. releaseBusName gives both back.
bool ownBusName(const QString &connectionName, const QString &busName, QObject *object);
void releaseBusName(const QString &connectionName, const QString &busName);

class MessageWindow final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tevlog.Window")
public:
    explicit MessageWindow(QString title, QObject *parent = nullptr);
    ~MessageWindow() override;

    // Takes the window's bus name. False when there is no bus or another
    // process already holds a window of this title.
    bool open();
    void close();
    bool isOpen() const { return m_open; }
    const QString &title() const { return m_title; }
    // The window's handle: a number that others (MMTTY's command line, its
    // messages) use to address it; the same for a title in every process.
    quint32 handle() const;
    // While a message is handled: the process id of its sender (0 when
    // unknown), so that a window can refuse a message from a stranger.
    quint32 senderPid() const;

public Q_SLOTS:
    Q_NOREPLY void Post(uint msg, qulonglong wParam, qlonglong lParam);
    // A post that may come again (the bridge sends what it is not sure was
    // handed on once more): numbered per stream, one at a number or below the
    // last one handled is dropped.
    Q_NOREPLY void PostOnce(uint msg, qulonglong wParam, qlonglong lParam, qulonglong stream, qulonglong number);
    void Send(uint msg, qulonglong wParam, qlonglong lParam);

Q_SIGNALS:
    void messageReceived(quint32 msg, quint64 wParam, qint64 lParam);

private:
    QString m_title;
    QString m_connectionName;
    QString m_sender;   // unique bus name of the message being handled
    bool m_open = false;
    std::map<quint64, quint64> m_lastOfStream;   // PostOnce: the last number handled of each stream
};

// PostMessage: false when no window of that title exists.
bool postMessage(QStringView title, quint32 msg, quint64 wParam, qint64 lParam = 0);
// The same without asking the bus first (a sender in a hurry; order is kept).
void postMessageUnchecked(QStringView title, quint32 msg, quint64 wParam, qint64 lParam = 0);
// A post numbered in a stream, handled once however often it is sent (see
// MessageWindow::PostOnce).
void postMessageOnce(QStringView title, quint32 msg, quint64 wParam, qint64 lParam, quint64 stream, quint64 number);
// SendMessage: returns once the window has handled the message; false when
// no window of that title answered within timeoutMs.
bool sendMessage(QStringView title, quint32 msg, quint64 wParam, qint64 lParam = 0, int timeoutMs = 10000);
bool windowExists(QStringView title);
// The handle of the window of this title (whether it exists or not), and a
// post to a window known only by its handle.
quint32 windowHandle(QStringView title);
void postToHandle(quint32 handle, quint32 msg, quint64 wParam, qint64 lParam = 0);
bool handleExists(quint32 handle);
// Waits until messages posted so far have left this process.
void flushPosted();

// RegisterWindowMessage: one number per name (without regard to case) in
// 0xC000..0xFFFF, the same in every process.
quint32 registeredMessage(QStringView name);

} // namespace tev::platform
