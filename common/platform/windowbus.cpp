/*
 * Implements window messages on the D-Bus session bus. A MessageWindow takes a connection of its
 * own, exports its slots at "/" and owns a name built from its title plus a second name built from
 * its handle; incoming Post, PostOnce and Send calls become messageReceived signals. The free
 * functions build the same names to find, post to or send to such windows, and posts leave on the
 * shared session connection without waiting.
 */
#include "common/platform/windowbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <atomic>

namespace tev::platform {

namespace {
constexpr QStringView kWindowBusPrefix = u"org.tevlog.w.";
}

QString titleForBusName(QStringView busName)
{
    // Undoes only the prefix: "org.tevlog.w.Dummy_Form" gives "Dummy_Form", since characters
    // replaced by '_' cannot be recovered.
    return busName.startsWith(kWindowBusPrefix) ? busName.mid(kWindowBusPrefix.size()).toString() : QString();
}

bool ownBusName(const QString &connectionName, const QString &busName, QObject *object)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    if (!bus.isConnected())
        return false;
    // The object is exported before the name is requested, so a call that arrives as soon as the
    // name is owned finds it.
    bus.registerObject(QStringLiteral("/"), object, QDBusConnection::ExportAllSlots);
    // With neither queueing nor replacement, the request fails at once when another owner holds
    // the name; the export and the connection are then undone.
    const auto reply = bus.interface()->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(QStringLiteral("/"));
    QDBusConnection::disconnectFromBus(connectionName);
    return false;
}

void releaseBusName(const QString &connectionName, const QString &busName)
{
    QDBusConnection bus(connectionName);
    if (auto *iface = bus.interface())
        iface->unregisterService(busName);
    bus.unregisterObject(QStringLiteral("/"));
    QDBusConnection::disconnectFromBus(connectionName);
}

QString busNameForTitle(QStringView title)
{
    QString name = kWindowBusPrefix.toString();
    // Each UTF-16 unit outside A-Z, a-z, 0-9 and '_' becomes '_', so "Dummy Form" gives
    // "org.tevlog.w.Dummy_Form".
    for (QChar c : title) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_';
        name += plain ? c : QChar(u'_');
    }
    if (title.isEmpty() || (title[0] >= u'0' && title[0] <= u'9'))
        name.insert(13, u'_');   // a bus name element must not start with a digit
    return name;
}

namespace {

// The 'H' keeps the element from starting with a digit, and the handle is padded to 8 hex digits:
// 0x11234 gives org.tevlog.h.H00011234.
QString busNameForHandle(quint32 handle) { return QStringLiteral("org.tevlog.h.H%1").arg(handle, 8, 16, QChar(u'0')); }

// Combines the UTF-16 units one at a time, XOR then multiply; with upper set each unit is
// upper-cased first, so names that differ only in case hash alike.
quint32 fnv(QStringView text, bool upper)
{
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h ^= upper ? c.toUpper().unicode() : c.unicode();
        h *= 16777619u;
    }
    return h;
}

void post(const QString &service, quint32 msg, quint64 wParam, qint64 lParam)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/"), QString::fromLatin1(kWindowInterface),
                                                       QStringLiteral("Post"));
    // With auto-start off, the bus does not try to start a service for a window that is not there;
    // send returns without waiting for a reply.
    call.setAutoStartService(false);
    call << uint(msg) << qulonglong(wParam) << qlonglong(lParam);
    QDBusConnection::sessionBus().send(call);
}

bool registered(const QString &service)
{
    auto *iface = QDBusConnection::sessionBus().interface();
    if (!iface)
        return false;
    const auto reply = iface->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

} // namespace

MessageWindow::MessageWindow(QString title, QObject *parent) : QObject(parent), m_title(std::move(title))
{
    // The counter keeps each connection name unique within the process, even for two windows with
    // one title.
    static std::atomic<int> counter{0};
    m_connectionName = QStringLiteral("tevlog-window-%1-%2").arg(m_title).arg(counter++);
}

MessageWindow::~MessageWindow() { close(); }

bool MessageWindow::open()
{
    if (m_open)
        return true;
    if (!ownBusName(m_connectionName, busNameForTitle(m_title), this))
        return false;
    // The handle's name is a second address of the same window; a clash
    // (two titles with one handle) leaves the handle to the first.
    QDBusConnection(m_connectionName)
        .interface()
        ->registerService(busNameForHandle(handle()), QDBusConnectionInterface::DontQueueService,
                          QDBusConnectionInterface::DontAllowReplacement);
    m_open = true;
    return true;
}

quint32 MessageWindow::handle() const { return windowHandle(m_title); }

quint32 MessageWindow::senderPid() const
{
    // The bus is asked for the process id behind the unique name recorded by Post; outside message
    // handling there is none, so 0 results.
    if (m_sender.isEmpty())
        return 0;
    const auto reply = QDBusConnection(m_connectionName).interface()->servicePid(m_sender);
    return reply.isValid() ? reply.value() : 0;
}

void MessageWindow::close()
{
    if (!m_open)
        return;
    // Cleared first, so a later close, the destructor's among them, returns early; the handle's
    // name goes before the title's, whose release also ends the connection.
    m_open = false;
    QDBusConnection(m_connectionName).interface()->unregisterService(busNameForHandle(handle()));
    releaseBusName(m_connectionName, busNameForTitle(m_title));
}

void MessageWindow::Post(uint msg, qulonglong wParam, qlonglong lParam)
{
    // A direct C++ call has no D-Bus message and records no sender; clearing afterwards limits
    // senderPid to the handling itself.
    m_sender = calledFromDBus() ? message().service() : QString();
    Q_EMIT messageReceived(msg, wParam, lParam);
    m_sender.clear();
}

void MessageWindow::PostOnce(uint msg, qulonglong wParam, qlonglong lParam, qulonglong stream, qulonglong number)
{
    // A new stream starts at 0, so its first number must be at least 1; for numbers 1, 2, 2, 3 the
    // second 2 is dropped, and a late 1 after 3 is dropped as well.
    quint64 &last = m_lastOfStream[stream];
    if (number <= last)
        return;   // handled already: sent again by a bridge that was not sure
    last = number;
    Post(msg, wParam, lParam);
}

void MessageWindow::Send(uint msg, qulonglong wParam, qlonglong lParam)
{
    Q_EMIT messageReceived(msg, wParam, lParam);   // handled before the reply leaves
}

bool sendMessage(QStringView title, quint32 msg, quint64 wParam, qint64 lParam, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busNameForTitle(title), QStringLiteral("/"),
                                                       QString::fromLatin1(kWindowInterface), QStringLiteral("Send"));
    call.setAutoStartService(false);
    call << uint(msg) << qulonglong(wParam) << qlonglong(lParam);
    // Blocks for up to timeoutMs; an error reply, an absent window or a timeout all give false.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool windowExists(QStringView title) { return registered(busNameForTitle(title)); }

void postMessageUnchecked(QStringView title, quint32 msg, quint64 wParam, qint64 lParam)
{
    post(busNameForTitle(title), msg, wParam, lParam);
}

void postMessageOnce(QStringView title, quint32 msg, quint64 wParam, qint64 lParam, quint64 stream, quint64 number)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busNameForTitle(title), QStringLiteral("/"),
                                                       QString::fromLatin1(kWindowInterface), QStringLiteral("PostOnce"));
    call.setAutoStartService(false);
    call << uint(msg) << qulonglong(wParam) << qlonglong(lParam) << qulonglong(stream) << qulonglong(number);
    QDBusConnection::sessionBus().send(call);
}

quint32 windowHandle(QStringView title)
{
    // Masked to 31 bits and lifted by 0x10000 when below it, so every handle lies in
    // 0x10000..0x7FFFFFFF; a hash of 0x1234 becomes 0x11234.
    const quint32 h = fnv(title, false) & 0x7FFFFFFFu;
    return h < 0x10000u ? h + 0x10000u : h;   // never 0, never a small number
}

void postToHandle(quint32 handle, quint32 msg, quint64 wParam, qint64 lParam)
{
    if (handle != 0)
        post(busNameForHandle(handle), msg, wParam, lParam);
}

bool handleExists(quint32 handle) { return handle != 0 && registered(busNameForHandle(handle)); }

bool postMessage(QStringView title, quint32 msg, quint64 wParam, qint64 lParam)
{
    if (!windowExists(title))
        return false;
    postMessageUnchecked(title, msg, wParam, lParam);
    return true;
}

void flushPosted()
{
    // A call that waits for its answer leaves after everything queued before it.
    if (auto *iface = QDBusConnection::sessionBus().interface())
        iface->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

// The case-folded hash modulo 0x4000, added to 0xC000, keeps every number in 0xC000..0xFFFF; since
// it depends only on the name, each process gets the same one.
quint32 registeredMessage(QStringView name) { return 0xC000u + (fnv(name, true) % 0x4000u); }

} // namespace tev::platform
