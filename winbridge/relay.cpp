/*
 * Runs the Linux end of the bridge. A loopback server accepts connections that must send a 'T'
 * frame with the session token within kTokenWaitMs; the first to do so becomes the peer. attach()
 * opens the host's window, takes the bridge service name, announces the companion windows on the
 * bus and then sends 'L'. readPeer() posts 'M' frames to the companions and acknowledges them with
 * 'A', and 'H' frames answer the HostAlive calls stored by askHost(). detach() tears down
 * everything tied to the connection and fails every pending question.
 */
#include "winbridge/relay.h"

#include "common/folders.h"
#include "common/keys/setup.h"
#include "common/logging.h"
#include "common/platform/host.h"
#include "common/platform/windowbus.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "winbridge/frames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <atomic>

namespace tev::bridge {

namespace {

QByteArray newToken()
{
    // Eight 32-bit words from the system generator: 32 random bytes, written out as 64 hex
    // characters.
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex();
}

// Equal in a time that does not tell how much of the token was right.
bool sameToken(const QByteArray &a, const QByteArray &b)
{
    // Only a difference in length returns early; it tells nothing about the contents.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // The loop always runs the full length and ORs the differing bits, so where the first mismatch
    // lies does not change the time.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool BridgeService::HostAlive(qulonglong handle)
{
    // The bool returned is not sent; the reply goes out later from the stored message, through
    // answer() or noVerdict().
    setDelayedReply(true);
    if (hostAlive)
        hostAlive(handle, message());
    return true;
}

BridgeRelay::BridgeRelay(const Profile &profile, QString sessionFile, QObject *parent)
    : QObject(parent), m_profile(profile), m_sessionFile(std::move(sessionFile)), m_token(newToken()),
      m_service(this)
{
    m_service.hostAlive = [this](quint64 handle, const QDBusMessage &call) { askHost(handle, call); };
    // Bus names appearing and going reach nameOwnerChanged(), which keeps the mirrors in step
    // while the bridge is up.
    QDBusConnection::sessionBus().connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                                          this, SLOT(nameOwnerChanged(QString, QString, QString)));
}

BridgeRelay::~BridgeRelay()
{
    detach();
    // m_server is set only once listen() has been called.
    if (m_server)
        QFile::remove(m_sessionFile);
}

bool BridgeRelay::listen(quint16 port, QString *why)
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        if (why)
            *why = m_server->errorString();
        return false;
    }
    // listen() succeeds only if writing the session file also succeeds.
    connect(m_server, &QTcpServer::newConnection, this, &BridgeRelay::accept);
    // The station's folder tells the companions there that MAIN-HWND is a
    // Wine window handle, also while the bridge is down.
    return writeOwnerOnlyFile(m_sessionFile,
                              QByteArray::number(m_server->serverPort()) + ' ' + m_token + "\nstation "
                                  + QFile::encodeName(m_profile.folders().ProgramPath) + '\n',
                              why);
}

quint16 BridgeRelay::port() const { return m_server ? m_server->serverPort() : 0; }

void BridgeRelay::accept()
{
    // Drains every pending connection; those beyond kMaxWaiting (8) are aborted at once.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_waiting.size() >= std::size_t(kMaxWaiting)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Each waiting socket has its own buffer, so bytes sent right after the token are kept.
        m_waiting.emplace(socket, std::make_unique<FrameBuffer>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readWaiting(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_waiting.erase(socket))
                socket->deleteLater();
        });
        // No token in time: the connection ends.
        QTimer::singleShot(kTokenWaitMs, socket, [this, socket] {
            // After promotion or refusal the socket is no longer in m_waiting, so the erase finds
            // nothing and the timer does nothing.
            if (m_waiting.erase(socket)) {
                socket->abort();
                socket->deleteLater();
            }
        });
    }
}

void BridgeRelay::readWaiting(QTcpSocket *socket)
{
    const auto it = m_waiting.find(socket);
    if (it == m_waiting.end())
        return;
    FrameBuffer &frames = *it->second;
    frames.append(socket->readAll());
    const std::optional<QByteArray> first = frames.next();
    // A broken stream goes on to be refused, as a wrong token is.
    if (!first && !frames.broken())
        return;   // not whole yet
    bool ok = false;
    if (first) {
        FrameReader r(*first);
        // The frame must be 'T', carry the token, read within bounds and have nothing after the
        // text.
        ok = r.u8() == 'T' && sameToken(r.text().toLatin1(), m_token) && !r.bad() && r.atEnd();
    }
    // Taken out before the erase, so the bytes after the token go on to the peer's buffer.
    std::unique_ptr<FrameBuffer> rest = std::move(it->second);
    m_waiting.erase(it);
    // Drops the waiting-state handlers before attach() connects its own.
    socket->disconnect(this);
    if (!ok) {
        qCWarning(lcPlatform, "bridge: a connection without the session's token was refused");
        socket->abort();
        socket->deleteLater();
        return;
    }
    attach(socket);
    // Set after attach(), because attach() calls detach(), which resets m_peerFrames.
    m_peerFrames = std::move(rest);
    readPeer();   // what came with the token
}

void BridgeRelay::attach(QTcpSocket *socket)
{
    detach();   // a bridge that starts again replaces the old connection
    m_peer = socket;
    m_peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_peer, &QTcpSocket::readyRead, this, &BridgeRelay::readPeer);
    connect(m_peer, &QTcpSocket::disconnected, this, &BridgeRelay::detach);

    m_hostWindow = std::make_unique<platform::MessageWindow>(QString::fromUtf16(platform::kHostWindowTitle));
    if (!m_hostWindow->open())
        qCWarning(lcPlatform, "bridge: another program holds the host's window TevLog; keys for the host stay there");
    connect(m_hostWindow.get(), &platform::MessageWindow::messageReceived, this,
            [this](quint32 msg, quint64 wParam, qint64 lParam) {
                bool ok = false;
                // MAIN_HWND is read again for each message; a value that does not parse sends 0,
                // which tevbridge.exe takes as the window titled "TevLog".
                const quint64 handle = m_profile.readText(keys::setup::MAIN_HWND).toULongLong(&ok);
                send(FrameWriter('P').u64(ok ? handle : 0).u32(msg).u64(wParam).u64(quint64(lParam)).finish());
            });

    static std::atomic<int> counter{0};
    // Each attach uses a new connection name: tevlog-bridge-0, then tevlog-bridge-1.
    m_serviceConnection = QStringLiteral("tevlog-bridge-%1").arg(counter++);
    if (!platform::ownBusName(m_serviceConnection, QString::fromLatin1(platform::kBridgeService), &m_service))
        qCWarning(lcPlatform, "bridge: another bridge is running on this bus");

    if (auto *iface = QDBusConnection::sessionBus().interface()) {
        const QStringList names = iface->registeredServiceNames().value();
        for (const QString &name : names)
            mirror(platform::titleForBusName(name), true);
    }
    send(FrameWriter('L').finish());   // mirrors kept from before that were not named are gone
    // 'A' counts per connection, so the count starts again for the new one.
    m_messagesHandled = 0;
    qCInfo(lcPlatform, "bridge: up");
    Q_EMIT bridgeChanged(true);
}

void BridgeRelay::detach()
{
    if (!m_peer)
        return;
    QTcpSocket *peer = m_peer;
    // Cleared first, so send() and the loop in readPeer() see the bridge down while it is torn
    // down.
    m_peer = nullptr;
    // Disconnected before abort(), so the disconnected signal does not call detach() again.
    peer->disconnect(this);
    peer->abort();
    peer->deleteLater();
    m_peerFrames.reset();
    m_mirrored.clear();
    m_hostWindow.reset();
    // Nobody can answer now: the companions look again at their next tick.
    for (auto &[id, call] : m_questions)
        noVerdict(call, QStringLiteral("the bridge went down"));
    m_questions.clear();
    platform::releaseBusName(m_serviceConnection, QString::fromLatin1(platform::kBridgeService));
    qCInfo(lcPlatform, "bridge: down");
    Q_EMIT bridgeChanged(false);
}

void BridgeRelay::readPeer()
{
    if (!m_peer || !m_peerFrames)
        return;
    m_peerFrames->append(m_peer->readAll());
    const quint32 handledBefore = m_messagesHandled;
    while (m_peer) {
        const std::optional<QByteArray> frame = m_peerFrames->next();
        if (!frame)
            break;
        if (!handleFrame(*frame)) {
            qCWarning(lcPlatform, "bridge: a frame that makes no sense; the connection ends");
            // An unknown type or a malformed frame ends the connection, and no 'A' goes out for
            // this pass.
            detach();
            return;
        }
    }
    if (m_peer && m_messagesHandled != handledBefore) {
        // Acknowledged once they have left for the bus: a message is never
        // lost when this half dies (and never handled twice: it is numbered).
        platform::flushPosted();
        // The total since the connection began, not this pass's share: batches of 3 and then 2
        // send A 3 and then A 5.
        send(FrameWriter('A').u32(m_messagesHandled).finish());
        m_peer->flush();   // on the line now, not at the next pass of the event loop
    }
    // Checked after the whole frames before the bad length have been handled and acknowledged.
    if (m_peer && m_peerFrames->broken()) {
        qCWarning(lcPlatform, "bridge: a frame out of bounds; the connection ends");
        detach();
    }
}

bool BridgeRelay::handleFrame(const QByteArray &frame)
{
    FrameReader r(frame);
    switch (r.u8()) {
    case 'M': {
        const QString title = r.text();
        quint32 msg = r.u32();
        const quint64 wParam = r.u64();
        const auto lParam = qint64(r.u64());
        const QString name = r.text();
        const quint64 stream = r.u64(), number = r.u64();
        if (r.bad() || !r.atEnd())
            return false;
        // A registered message's number can differ between the two sides, so the name picks this
        // side's number.
        if (!name.isEmpty())
            msg = platform::registeredMessage(name);   // the same name's number on this side
        // Numbered: tevbridge.exe sends what we had not acknowledged when we
        // died once more, and the window drops what it has handled already.
        if (m_mirrored.count(title))
            platform::postMessageOnce(title, msg, wParam, lParam, stream, number);
        // Counted even when no mirror has the title, so it is acknowledged and not sent again.
        ++m_messagesHandled;
        return true;
    }
    case 'H': {
        const quint32 id = r.u32();
        const bool alive = r.u8() != 0;
        if (r.bad() || !r.atEnd())
            return false;
        // An id no longer waiting is ignored by answer().
        answer(id, alive);
        return true;
    }
    default:
        // Any other type makes readPeer() end the connection.
        return false;
    }
}

void BridgeRelay::send(const QByteArray &frame)
{
    if (m_peer)
        m_peer->write(frame);
}

void BridgeRelay::mirror(const QString &title, bool exists)
{
    if (title == QStringView(platform::kHostWindowTitle) || title.isEmpty())
        return;   // the host's own window is the real one on the Wine side
    // A title already in the set, or not in it when it goes, sends no frame, so the same title
    // appearing twice gives only one 'O'.
    if (exists ? !m_mirrored.insert(title).second : m_mirrored.erase(title) == 0)
        return;
    send(FrameWriter(exists ? 'O' : 'C').text(title).finish());
}

void BridgeRelay::nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    Q_UNUSED(oldOwner);
    // While the bridge is down nothing is kept; attach() rebuilds the set from the bus listing.
    if (m_peer)
        mirror(platform::titleForBusName(name), !newOwner.isEmpty());
}

void BridgeRelay::noVerdict(const QDBusMessage &call, const QString &why)
{
    // Sent over the bus connection that owns the bridge service, the one the question came in on.
    QDBusConnection(m_serviceConnection).send(call.createErrorReply(QStringLiteral("org.tevlog.Bridge.NoVerdict"), why));
}

void BridgeRelay::askHost(quint64 handle, const QDBusMessage &call)
{
    // The service is on the bus only while the bridge is up: m_peer is set.
    const quint32 id = m_nextQuestion++;
    // Kept until an 'H' answer, the timeout or detach(), whichever comes first.
    m_questions.emplace(id, call);
    send(FrameWriter('Q').u32(id).u64(handle).finish());
    // If an answer came in time, or detach() emptied the map, the lookup fails and nothing more is
    // sent.
    QTimer::singleShot(kAnswerWaitMs, this, [this, id] {
        const auto it = m_questions.find(id);
        if (it == m_questions.end())
            return;
        noVerdict(it->second, QStringLiteral("the Wine side did not answer"));
        m_questions.erase(it);
    });
}

void BridgeRelay::answer(quint32 id, bool alive)
{
    const auto it = m_questions.find(id);
    if (it == m_questions.end())
        return;
    // The delayed reply to HostAlive, carrying the Wine side's verdict.
    QDBusConnection(m_serviceConnection).send(it->second.createReply(alive));
    m_questions.erase(it);
}

} // namespace tev::bridge
