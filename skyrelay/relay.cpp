/*
 * Runs one station's part of the QSO relay over Link connections. The master listens on a port per
 * slave 2 to 12, relays QSOs, alive and talk messages between slaves and serves one log
 * synchronisation at a time; a slave connects to the master, uploads queued QSOs one at a time
 * until each is acknowledged, and asks for a synchronisation once greeted with Z. Timers drive it:
 * a 900 ms tick moves the host's hand-over slots, alive ticks announce the station, and a 2045 ms
 * tick counts silence and drops quiet links.
 */
#include "skyrelay/relay.h"

#include "common/folders.h"
#include "common/keys/general.h"
#include "common/keys/lastsetup.h"
#include "common/keys/setup.h"
#include "common/logfile.h"
#include "common/logging.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/stationcall.h"
#include "common/textlines.h"
#include "skyrelay/link.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace tev::skyrelay {

namespace {

// Counted on the 2045 ms supervision tick, 8 ticks are about 16 s of silence.
constexpr int kDropTicks = 8;          // silent supervision ticks that drop a station
// Above the counters' cap of 500, so it is never counted up, and at least kDropTicks, so the next
// Stationszaehler_auswerten drops that station at once.
constexpr int kClosed = 1000;          // a silence counter that marks a closed link
constexpr int kSyncWindow = 64;        // synchronisation QSOs sent before the first acknowledgement
// About 8 s at the 2045 ms tick; every outstanding QSO is then sent again.
constexpr int kSyncResendTicks = 4;    // supervision ticks without an acknowledgement before a resend
constexpr int kUploadResendTicks = 3;  // SlaveSenden ticks before an upload is sent again
constexpr int kMaxPending = 4;         // connections proving the key at one time, per port
// The newest stored texts are offered to a synchronising slave, since the log read for it may not
// hold them yet.
constexpr std::size_t kRecentlyStored = 50;   // QSOs stored for the host, kept in case it has not logged them yet
const QString kSyncFinished = QStringLiteral("Logfile update/synchronize finished!");
constexpr char16_t kSyncFile[] = u"Temp\\skyrelay.ini";   // a slave's safe synchronisation key

const QString kLogging = QStringLiteral("-> Logged QSOs will be transfered if the master is connected! Go on!");

} // namespace

// One slave's synchronisation: next indexes plan, outstanding keeps each unacknowledged QSO's
// identity and text for a resend, sent counts QSOs for the closing note, quietTicks counts
// supervision ticks without an acknowledgement.
struct Skyrelay::Sync {
    int station;
    QList<SyncItem> plan;
    qsizetype next = 0;
    std::deque<std::pair<std::uint64_t, QString>> outstanding;   // sent, not yet acknowledged, in order
    int sent = 0;
    int quietTicks = 0;
};

Skyrelay::Skyrelay(const ProgramFolders &folders, const Profile &profile, RelaySettings settings, QObject *parent)
    : QObject(parent), m_folders(folders), m_profile(profile), m_s(std::move(settings)),
      m_queue(folders.TempPath + QStringLiteral("__NETTEMP__.log")),
      m_delivered(folders.TempPath + QStringLiteral("__NETDELIVERED__.dat"))
{
    m_ownCall = startCallsign(profile.read(keys::general::CALLACTIVE), profile.read(keys::general::CALL),
                              profile.read(keys::general::CALL2ACTIVE), profile.read(keys::general::CALL2));
    m_op = m_ownCall;
    // The key kept by an earlier run, sent with each synchronisation request until a newer safe
    // one replaces it.
    m_safeSyncKey = profile.readFile(kSyncFile, u"SYNC", u"KEY", u"");
    readSettings();
    connect(&m_qsoVerteilen, &QTimer::timeout, this, &Skyrelay::Gesicherte_eigene_QSOs_verteilen);
    connect(&m_masterSenden, &QTimer::timeout, this, &Skyrelay::Master_Senden);
    connect(&m_slaveSenden, &QTimer::timeout, this, &Skyrelay::SlaveSenden);
    connect(&m_slaveConnect, &QTimer::timeout, this, &Skyrelay::SlaveAutomaticConnect);
    connect(&m_abbruch, &QTimer::timeout, this, &Skyrelay::Abbruch);
    // The host's writes replace TEVLOG.INI: its folder changes. The 900 ms
    // tick still polls (a folder on a network share tells nothing).
    m_soon.setSingleShot(true);
    // start() on a running single-shot timer restarts it, so a burst of folder changes within 2 ms
    // leads to one pass.
    m_soon.setInterval(2);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_soon, qOverload<>(&QTimer::start));
    connect(&m_soon, &QTimer::timeout, this, &Skyrelay::Gesicherte_eigene_QSOs_verteilen);
}

Skyrelay::~Skyrelay()
{
    // close() emits no lost(), so no handler runs into this object while it is destroyed.
    for (auto &link : m_links)
        if (link)
            link->close();
}

void Skyrelay::start()
{
    QDir().mkpath(m_folders.TempPath);
    QDir().mkpath(m_folders.NetworkPath);
    if (!m_s.valid()) {
        setStatus(QStringLiteral("Station number %1 is not 1 to 12").arg(m_s.station));
        return;
    }
    updateOwnStatus();
    m_watcher.addPath(m_folders.ProgramPath);
    m_qsoVerteilen.start(900);
    m_abbruch.start(2045);
    if (m_s.isMaster()) {
        m_online[0] = true;
        // Every logged QSO's identity goes into m_delivered, which deliver checks before storing a
        // QSO for the host.
        seedFromLog();
        // Without a network key the master opens no port; a slave likewise never connects, and
        // SlaveAutomaticConnect returns early.
        if (!m_s.networkKey.isEmpty())
            for (int n = 2; n <= kStations; ++n)
                listen(n);
        // Master_Senden sends alive only on every second tick, about every 6 s.
        m_masterSenden.start(3003);
    } else {
        m_slaveSenden.start(3005);
        m_slaveConnect.start(10230);
        if (!m_s.networkKey.isEmpty())
            connectToMaster();
    }
    Q_EMIT onlineChanged();
}

Sender Skyrelay::sender(bool updating) const
{
    // Synchronisation sends pass updating, so their frequency field reads "Update" instead of the
    // station's frequency.
    return {m_mode, updating ? kUpdateFrequency : m_frequency, m_running, m_op};
}

QByteArray Skyrelay::message(char type, const QString &data1, const QString &data2, bool updating) const
{
    return compose(type, m_s.station, data1, data2, sender(updating));
}

void Skyrelay::readSettings()
{
    m_mode = m_profile.read(keys::lastsetup::LASTMODE);
    if (m_mode.isEmpty())
        m_mode = QStringLiteral("CW");
    m_frequency = m_profile.read(keys::lastsetup::LASTFREQUENCY);
    m_running = m_profile.readInt(u"SETUP", u"SP-RUN", 0) != 0 ? QStringLiteral("RUN") : QStringLiteral("S+P");
}

void Skyrelay::setStatus(const QString &text)
{
    qCInfo(lcNet) << "station" << m_s.station << "status:" << text;
    Q_EMIT statusChanged(text);
}

void Skyrelay::showMessage(const QString &text, const QString &title)
{
    qCInfo(lcNet) << "station" << m_s.station << "message:" << text;
    Q_EMIT messageShown(text, title);
}

void Skyrelay::showTalk(const QString &text)
{
    Q_EMIT talkLine(text);
    const QDateTime now = QDateTime::currentDateTime();
    QFile archive(m_folders.NetworkPath + QStringLiteral("InetTalk.txt"));
    // Each line is appended as date, time and text with CRLF; an archive that does not open is
    // skipped without notice.
    if (archive.open(QIODevice::Append))
        archive.write((now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(", ") + now.toString(QStringLiteral("HH:mm:ss"))
                       + QStringLiteral(", ") + text + QStringLiteral("\r\n"))
                          .toLatin1());
}

void Skyrelay::updateOwnStatus()
{
    m_status[index(m_s.station)] = statusLine(m_s.station, m_frequency, m_running, m_op);
}

void Skyrelay::clearStation(int n)
{
    m_status[index(n)].clear();
    if (n != m_s.station)
        m_online[index(n)] = false;
    Q_EMIT onlineChanged();
}

// ---- links ----

void Skyrelay::dropLink(std::size_t i)
{
    if (Link *link = m_links[i]) {
        // close() emits no lost(), so linkLost never runs for a dropped link; deleteLater keeps
        // the object alive for a caller still holding it.
        link->close();
        link->deleteLater();
        m_links[i] = nullptr;
    }
}

void Skyrelay::listen(int n)
{
    auto *server = new QTcpServer(this);
    m_servers[index(n)] = server;
    connect(server, &QTcpServer::newConnection, this, [this, n] { accepted(n); });
    // Example: with the default base 14370, station 2 listens on 14372. A failed listen is only
    // reported; the server stays in m_servers.
    if (!server->listen(QHostAddress::Any, quint16(m_s.listenBase + n)))
        setStatus(QStringLiteral("Master Port %1: %2").arg(m_s.listenBase + n).arg(server->errorString()));
}

void Skyrelay::accepted(int n)
{
    QTcpServer *server = m_servers[index(n)];
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // A newcomer must prove the key before it may take station n's place:
        // a stranger on the port evicts nobody.
        std::erase_if(m_pending, [](const QPointer<Link> &l) { return l.isNull(); });
        // Deleted newcomers have just left m_pending (a QPointer turns null), so only live
        // handshakes for port n count; a fifth is aborted before it starts one.
        if (std::count_if(m_pending.begin(), m_pending.end(), [n](const QPointer<Link> &l) { return l->station() == n; })
            >= kMaxPending) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A pending link is not in m_links and has no received handler, so nothing it sends is
        // acted on until adopt.
        auto *link = new Link(socket, n, m_s.networkKey, this);
        m_pending.emplace_back(link);
        connect(link, &Link::established, this, [this, link] { adopt(link); });
        // This refusal handler lives until adopt disconnects it; later losses go to linkLost.
        connect(link, &Link::lost, this, [this, link, n](const QString &why, int) {
            setStatus(QStringLiteral("Master Port %1 refused: %2").arg(n).arg(why));
            link->deleteLater();
        });
    }
}

void Skyrelay::adopt(Link *link)
{
    const int n = link->station();
    std::erase_if(m_pending, [link](const QPointer<Link> &l) { return l.isNull() || l == link; });
    // Removes the established and refusal handlers of the pending phase before the adopted ones
    // are connected.
    link->disconnect(this);
    if (slaveLink(n)) {
        // The same station again (it restarted before we noticed): the new link wins.
        dropLink(index(n));
        // An unfinished synchronisation for n ends, which lets a waiting slave start; the new link
        // asks again with its own L.
        if (m_sync && m_sync->station == n)
            endSync(false);
    }
    m_links[index(n)] = link;
    connect(link, &Link::received, this, [this, link](const QByteArray &bytes) { received(link, bytes); });
    connect(link, &Link::lost, this, [this, link](const QString &why, int error) { linkLost(link, why, error); });
    // Z first: on it the slave marks itself online, asks for its synchronisation and starts
    // uploading; the A then fills its online list.
    link->send(composeZ());
    updateOwnStatus();
    link->send(message('A', {}));   // the new one's online list fills at once
    m_online[index(n)] = true;
    m_silence[index(n)] = 0;
    setStatus(QStringLiteral("Master %1 request").arg(n));
    const QString connected = QStringLiteral("Slave %1 connected").arg(n);
    sendToSlaves(message('T', connected));
    showTalk(connected);
    Q_EMIT onlineChanged();
}

void Skyrelay::connectToMaster()
{
    // Any earlier master link is closed first; its loss is never reported since close() emits no
    // lost().
    dropLink(0);
    auto *link = new Link(m_s.masterAddress, quint16(m_s.connectBase + m_s.station), m_s.station, m_s.networkKey, this);
    m_links[0] = link;
    connect(link, &Link::received, this, [this, link](const QByteArray &bytes) { received(link, bytes); });
    connect(link, &Link::lost, this, [this, link](const QString &why, int error) { linkLost(link, why, error); });
    setStatus(QStringLiteral("Connect....."));
    // m_connecting keeps SlaveAutomaticConnect from starting a second attempt; the own station
    // stays offline until the master's Z arrives.
    m_connecting = true;
    m_online[index(m_s.station)] = false;
    m_readyToSend = true;
}

void Skyrelay::linkLost(Link *link, const QString &why, int errorNumber)
{
    // Deferred, as the Link may still be inside its own lost() emission.
    link->deleteLater();
    if (m_s.isMaster()) {
        const int n = link->station();
        // Only the link adopted for n counts; the loss of one already replaced changes nothing.
        if (slaveLink(n) == link)
            slaveClosed(n, why, errorNumber);
        return;
    }
    if (m_links[0] != link)
        return;
    m_links[0] = nullptr;
    m_connecting = false;
    if (errorNumber == int(QAbstractSocket::AddressInUseError))
        setStatus(QStringLiteral("Port already in use"));
    else
        setStatus(QStringLiteral("Master link lost: %1").arg(why));
    // kClosed makes the Stationszaehler_auswerten call below clear the whole online list at once.
    m_silence[0] = kClosed;
    m_online[index(m_s.station)] = false;
    m_readyToSend = true;
    Stationszaehler_auswerten();
    showMessage(QStringLiteral("Slave Error Port %1  \r\n%2\r\n-> Automatic reconnect in progress %3")
                    .arg(errorNumber)
                    .arg(kLogging)
                    .arg(m_reconnects));
}

void Skyrelay::sendToSlaves(const QByteArray &text, int except)
{
    // Only online stations 2 to 12 with a link hear it; except skips the sender so relayed
    // messages do not echo back.
    for (int n = 2; n <= kStations; ++n)
        if (n != except && m_online[index(n)])
            if (Link *link = slaveLink(n))
                link->send(text);
}

void Skyrelay::sendToMaster(const QByteArray &text)
{
    // Before the handshake finishes, a message to the master is not sent at all.
    if (Link *link = m_links[0]; link && link->ready())
        link->send(text);
}

void Skyrelay::received(Link *link, const QByteArray &bytes)
{
    const std::optional<Message> m = parse(bytes);
    qCDebug(lcNet) << "station" << m_s.station << "from" << link->station() << bytes.left(40);
    // An invalid message does not even reset the silence counter.
    if (!m || !m->stationValid())
        return;   // not forwarded, not acted on
    if (m_s.isMaster()) {
        // A slave speaks only for the station of its port.
        if (m->station != link->station()) {
            setStatus(QStringLiteral("Master Port %1: a message as station %2 refused").arg(link->station()).arg(m->station));
            link->close();
            // close() emits no lost(), so the loss is handled by hand.
            linkLost(link, QStringLiteral("spoofed station"), 0);
            return;
        }
        m_silence[index(m->station)] = 0;
    } else {
        m_silence[0] = 0;   // any valid message from the master
    }
    Q_EMIT traffic(m->station);
    switch (m->type) {
    case 'Z':
        if (m_s.isMaster())
            return;
        m_online[index(m_s.station)] = true;
        m_connecting = false;
        m_reconnects = 0;
        m_readyToSend = true;
        m_uploadTicks = 0;
        showMessage(QStringLiteral("Automatic connection to Master successful"));
        showTalk(QStringLiteral("Master connected"));
        setStatus(QStringLiteral("Master Connect"));
        updateOwnStatus();
        Q_EMIT onlineChanged();
        LogSynchronisieren();
        sendToMaster(message('A', {}));   // the others see us at once
        uploadNext();
        return;
    case 'A':
        onAlive(*m);
        // The master relays alive messages to every other slave; a slave only shows them.
        if (m_s.isMaster())
            sendToSlaves(bytes, m->station);
        return;
    case 'Q':
        onQso(link, *m);
        return;
    case 'T':
        showTalk(QString::number(m->station) + QStringLiteral(": ") + m->data1);
        if (m_s.isMaster())
            sendToSlaves(bytes, m->station);
        return;
    case 'L':
        if (m_s.isMaster())
            LogAnSlaveSenden(m->data1, m->station);
        return;
    case 'M':
        if (!m_s.isMaster()) {
            // m_syncedLink lets the next Z or the shutdown keep this link's newest QSO from
            // another station as the safe key.
            if (m->data1.startsWith(kSyncFinished))
                m_syncedLink = true;   // everything of the master's log up to now came on this link
            showMessage(m->data1);
        }
        return;
    case 'O':
        onAcknowledgement(link, *m);
        return;
    case 'B':
        // Only the short form about another station clears an entry; the own entry is never
        // cleared this way.
        if (!m_s.isMaster() && m->shortForm && m->station != m_s.station) {
            clearStation(m->station);
            setStatus(QStringLiteral("Slave %1 shut down").arg(m->station));
        }
        return;
    case 'C':
        // The station of a C already matched its link's port in the check above.
        if (m_s.isMaster())
            slaveClosed(m->station, {}, 0);
        else
            onMasterClosed();
        return;
    default:
        return;
    }
}

void Skyrelay::onAlive(const Message &m)
{
    m_status[index(m.station)] = statusLine(m.station, m.frequency, m.running, m.op);
    m_online[index(m.station)] = true;
    Q_EMIT onlineChanged();
}

void Skyrelay::onQso(Link *link, const Message &m)
{
    // data2 UPDATEQSO asks for an O acknowledgement; forwarding keeps data2, so other slaves
    // answer a forwarded upload too, and onAcknowledgement ignores those.
    const bool acknowledged = m.data2 == kUpdateQso;
    if (m_s.isMaster()) {
        const std::uint64_t id = qsoIdentity(m.data1);
        // Checked before deliver adds the identity: only the first copy is forwarded, so a resent
        // upload whose acknowledgement was lost is not relayed twice.
        const bool fresh = !m_delivered.contains(id) && !m_waitingIds.contains(id);
        deliver(m.data1, acknowledged ? link->station() : 0);
        if (fresh)
            sendToSlaves(compose('Q', m.station, m.data1, m.data2, {m.mode, m.frequency, m.running, m.op}), m.station);
        if (acknowledged)
            setStatus(QStringLiteral("QSOs uploading!"));
    } else {
        deliver(m.data1, acknowledged ? 1 : 0);
    }
}

void Skyrelay::onAcknowledgement(Link *link, const Message &m)
{
    if (m.data1 != kUpdateQsoReady)
        return;
    bool ok = false;
    const std::uint64_t id = m.data2.toULongLong(&ok, 16);
    if (m_s.isMaster()) {
        // Only the syncing slave's answers count; the others answer a forwarded upload.
        if (!ok || !m_sync || m_sync->station != link->station())
            return;
        auto &out = m_sync->outstanding;
        const auto it = std::find_if(out.begin(), out.end(), [id](const auto &p) { return p.first == id; });
        if (it == out.end())
            return;
        // An acknowledgement may name any outstanding QSO, not only the oldest; each one frees a
        // place in the window that pumpSync refills.
        out.erase(it);
        m_sync->quietTicks = 0;
        pumpSync();
        return;
    }
    if (m_readyToSend || !ok || id != m_uploading)
        return;   // an answer to something else, or a second one
    // Only now does the front leave the queue: a QSO is dropped only once the master has
    // acknowledged it.
    m_queue.popFront();
    m_readyToSend = true;
    m_uploadTicks = 0;
    uploadNext();
}

void Skyrelay::onMasterClosed()
{
    dropLink(0);
    m_connecting = false;
    setStatus(QStringLiteral("Master shut down"));
    showTalk(QStringLiteral("Master shut down"));
    m_silence[0] = kClosed;
    m_online[index(m_s.station)] = false;
    m_readyToSend = true;
    Stationszaehler_auswerten();
    showMessage(QStringLiteral("Master shut down\r\n%1\r\n-> Automatic reconnect in progress %2").arg(kLogging).arg(m_reconnects));
}

void Skyrelay::slaveClosed(int n, const QString &why, int errorNumber)
{
    if (n < 2 || n > kStations)
        return;
    const QString shutDown = QStringLiteral("Slave %1 shut down").arg(n);
    // An empty reason means the slave said C itself; otherwise the link failed and the error is
    // shown.
    if (why.isEmpty()) {
        setStatus(shutDown);
    } else {
        setStatus(QStringLiteral("Masterport %1 closed").arg(n));
        showMessage(QStringLiteral("Error Master Port %1: %2  %3").arg(n).arg(errorNumber).arg(why));
    }
    showTalk(shutDown);
    dropLink(index(n));
    sendToSlaves(message('T', shutDown));
    // With the link gone, kClosed lets the evaluation below mark n offline, end its
    // synchronisation and tell the other slaves with B.
    m_silence[index(n)] = kClosed;
    Stationszaehler_auswerten();
}

void Skyrelay::Stationszaehler_auswerten()
{
    if (m_s.isMaster()) {
        for (int n = 2; n <= kStations; ++n) {
            if (!m_online[index(n)] || m_silence[index(n)] < kDropTicks)
                continue;
            m_silence[index(n)] = 0;
            m_status[index(n)].clear();
            m_online[index(n)] = false;
            dropLink(index(n));
            if (m_sync && m_sync->station == n)
                endSync(false);
            // The B short form makes every remaining slave clear station n.
            sendToSlaves(composeB(n));
            setStatus(QStringLiteral("Master Port %1 closed").arg(n));
            Q_EMIT onlineChanged();
        }
        return;
    }
    if (m_silence[0] < kDropTicks)
        return;
    m_silence[0] = 0;
    // A slave's timeout covers a connection attempt too: m_connecting ends, so
    // SlaveAutomaticConnect may try again.
    m_connecting = false;
    dropLink(0);
    m_online[0] = false;
    m_online[index(m_s.station)] = false;
    m_readyToSend = true;
    setStatus(QStringLiteral("Port Timeout - Closed"));
    showMessage(QStringLiteral("Port Timeout Closed"));
    for (int n = 1; n <= kStations; ++n)
        if (n != m_s.station)
            clearStation(n);
    Q_EMIT onlineChanged();
}

// ---- timers ----

void Skyrelay::Gesicherte_eigene_QSOs_verteilen()
{
    // Every full slot at once: a QSO waits no longer than the host's next write.
    while (const std::optional<OwnQso> own = nextOwnQso(m_profile)) {
        // nextOwnQso gives the oldest full slot on each pass, so the host's QSOs leave in number
        // order.
        if (m_s.isMaster()) {
            sendToSlaves(message('Q', own->text));
            // The QSO stands in for the next alive message, since any valid message resets the
            // receivers' silence counters.
            m_skipAlive = true;
        } else if (!m_queue.append(oneLine(own->text))) {
            setStatus(QStringLiteral("%1 cannot be written").arg(m_queue.path()));
            break;   // the QSO stays in its slot
        }
        // A slot is emptied only after its QSO went to the slaves or into the upload queue.
        clearOwnQso(m_profile, own->slot);
    }
    if (!m_s.isMaster() && m_readyToSend)
        uploadNext();
    storeWaiting();
    const QString hostCommand = m_profile.read(u"NETWORK", u"COMMAND", u"");
    if (!hostCommand.isEmpty()) {
        // The command is taken by emptying its key, so one write of it is emitted once.
        m_profile.write(u"NETWORK", u"COMMAND", u"");
        Q_EMIT command(hostCommand);
    }
}

void Skyrelay::Master_Senden()
{
    m_aliveTick = !m_aliveTick;
    if (!m_aliveTick)
        return;
    if (std::exchange(m_skipAlive, false))
        return;
    updateOwnStatus();
    sendToSlaves(message('A', {}));
    Q_EMIT onlineChanged();
}

void Skyrelay::SlaveSenden()
{
    Link *link = m_links[0];
    // Without a ready link and a Z, the upload state resets so the next connection starts with the
    // front of the queue.
    if (!link || !link->ready() || !m_online[index(m_s.station)]) {
        m_readyToSend = true;
        m_uploadTicks = 0;
        return;
    }
    if (m_readyToSend)
        uploadNext();
    else if (++m_uploadTicks >= kUploadResendTicks && !m_queue.isEmpty()) {
        // No acknowledgement: the same QSO again (the master drops a second copy).
        m_uploadTicks = 0;
        sendToMaster(message('Q', m_queue.front(), kUpdateQso));
        m_skipAlive = true;
    }
    m_aliveTick = !m_aliveTick;
    // On a slave the skip flag is cleared only here on an alive tick, so a QSO sent on the other
    // tick still replaces the next alive.
    if (!m_aliveTick || std::exchange(m_skipAlive, false))
        return;
    updateOwnStatus();
    sendToMaster(message('A', {}));
    Q_EMIT onlineChanged();
}

void Skyrelay::SlaveAutomaticConnect()
{
    // No attempt without a key, while online, or while an attempt is still open.
    if (m_s.networkKey.isEmpty() || m_online[index(m_s.station)] || m_connecting)
        return;
    ++m_reconnects;
    showMessage(QStringLiteral("Automatic connection to Master in progress %1").arg(m_reconnects));
    connectToMaster();
}

void Skyrelay::Abbruch()
{
    // After kSyncResendTicks ticks without an acknowledgement, every outstanding QSO is sent
    // again, in order, with the updating sender.
    if (m_sync && !m_sync->outstanding.empty() && ++m_sync->quietTicks >= kSyncResendTicks) {
        m_sync->quietTicks = 0;
        if (Link *link = slaveLink(m_sync->station))
            for (const auto &[id, line] : m_sync->outstanding)
                link->send(message('Q', line, kUpdateQso, true));
        if (Link *link = slaveLink(m_sync->station))
            link->send(message('M', QStringLiteral("QSOs updating!\r\nQSO not received, sent again...")));
        setStatus(QStringLiteral("One QSO is not updated"));
    }
    // Mode, frequency and running are reread from the profile every tick, so the own status line
    // follows the host.
    readSettings();
    updateOwnStatus();
    Q_EMIT onlineChanged();
    if (m_s.isMaster()) {
        // Counters stop at 500, below kClosed, so a closed mark is kept; the master counts only
        // online slaves.
        for (int n = 2; n <= kStations; ++n)
            if (m_online[index(n)] && m_silence[index(n)] < 500)
                ++m_silence[index(n)];
    } else if (m_online[index(m_s.station)] || m_connecting) {
        // While connecting the counter runs too, so an attempt that never brings a Z is dropped
        // after kDropTicks ticks.
        if (m_silence[0] < 500)
            ++m_silence[0];
        if (m_silence[index(m_s.station)] < 500)
            ++m_silence[index(m_s.station)];
    }
    Stationszaehler_auswerten();
    storeWaiting();
    if (!platform::hostAlive(m_profile))
        Q_EMIT hostGone();
}

void Skyrelay::sendTalk(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QByteArray t = message('T', text);
    if (m_s.isMaster())
        sendToSlaves(t);
    else
        sendToMaster(t);
    showTalk(QString::number(m_s.station) + QStringLiteral(": ") + text);
}

void Skyrelay::shutDown()
{
    if (std::exchange(m_ending, true))
        return;
    for (QTimer *t : {&m_qsoVerteilen, &m_masterSenden, &m_slaveSenden, &m_slaveConnect, &m_abbruch})
        t->stop();
    qCDebug(lcNet) << "station" << m_s.station << "shutting down";
    if (m_s.isMaster()) {
        // A master says C as station 1 to all slaves; a slave says it only while online.
        sendToSlaves(composeC(1));
    } else if (m_online[index(m_s.station)]) {
        sendToMaster(composeC(m_s.station));
    }
    // A slave whose link stayed whole since its synchronisation keeps its
    // newest QSO from another station as the next start's safe key.
    if (!m_s.isMaster() && std::exchange(m_syncedLink, false))
        if (const auto lines = readLog())
            keepSafeSyncKey(syncKey(qsoLines(*lines), m_s.station));
    // What is written reaches the other side before the sockets close.
    for (auto &link : m_links)
        if (link)
            link->close();
    for (int n = 1; n <= kStations; ++n)
        if (n != m_s.station)
            clearStation(n);
    m_online[index(m_s.station)] = m_s.isMaster();
    Profile::flush();
}

// ---- QSOs for the host ----

void Skyrelay::deliver(const QString &text, int ackTo)
{
    const std::uint64_t id = qsoIdentity(text);
    qCDebug(lcNet) << "station" << m_s.station << "deliver" << text.left(12) << identityText(id) << m_delivered.contains(id)
                   << m_waitingIds.contains(id);
    // Three outcomes: already stored, only the acknowledgement is repeated; still waiting, nothing
    // more, as its acknowledgement follows the storing; otherwise queued and stored if a slot is
    // free.
    if (m_delivered.contains(id)) {
        if (ackTo)
            acknowledge(ackTo, id);   // the first acknowledgement was lost
        return;
    }
    if (m_waitingIds.contains(id))
        return;   // acknowledged once it is stored
    m_forHost.push_back({text, id, ackTo});
    m_waitingIds.insert(id);
    storeWaiting();
}

void Skyrelay::storeWaiting()
{
    std::vector<std::pair<int, std::uint64_t>> acks;
    // First in, first stored: the loop stops at the first text that finds every QSOIN slot full,
    // and the rest waits for a later call.
    while (!m_forHost.empty() && storeForHost(m_profile, m_forHost.front().text)) {
        const ForHost &f = m_forHost.front();
        m_delivered.add(f.id);
        m_storedForHost.push_back(f.text);
        // Only the newest kRecentlyStored texts are kept for synchronisations.
        if (m_storedForHost.size() > kRecentlyStored)
            m_storedForHost.pop_front();
        if (f.ackTo)
            acks.emplace_back(f.ackTo, f.id);
        m_waitingIds.erase(f.id);
        m_forHost.pop_front();
    }
    if (acks.empty())
        return;
    Profile::flush();   // stored means on the disk, before anyone hears so
    for (const auto &[station, id] : acks)
        acknowledge(station, id);
}

void Skyrelay::acknowledge(int station, std::uint64_t id)
{
    const QByteArray o = message('O', kUpdateQsoReady, identityText(id));
    if (m_s.isMaster()) {
        if (Link *link = slaveLink(station))
            link->send(o);
        setStatus(QStringLiteral("QSOs uploading!"));
    } else {
        sendToMaster(o);
        setStatus(QStringLiteral("QSOs updating!"));
    }
}

QString Skyrelay::logPath() const
{
    return m_folders.LogPath + LogBase(m_profile.read(keys::lastsetup::LOGFILE)) + QStringLiteral(".log");
}

std::optional<QList<QString>> Skyrelay::readLog()
{
    const QString path = logPath();
    // No log file set in the profile counts as a failed read, with the same message.
    const auto lines = LogBase(m_profile.read(keys::lastsetup::LOGFILE)).isEmpty() ? std::nullopt : readTextLines(resolvePath(path));
    if (!lines)
        showMessage(QStringLiteral("Load file %1 failed").arg(path), QStringLiteral("Load Logfile"));
    return lines;
}

void Skyrelay::seedFromLog()
{
    const QString base = LogBase(m_profile.read(keys::lastsetup::LOGFILE));
    if (base.isEmpty())
        return;
    if (const auto lines = readTextLines(resolvePath(logPath())))
        for (const QString &q : qsoLines(*lines))
            m_delivered.addKnown(qsoIdentity(q));
}

// ---- uploads and synchronisation ----

void Skyrelay::uploadNext()
{
    // One upload in flight at a time: m_readyToSend turns true again on its acknowledgement, or
    // when the link is lost or not ready.
    if (!m_readyToSend || m_queue.isEmpty() || !m_online[index(m_s.station)])
        return;
    Link *link = m_links[0];
    if (!link || !link->ready())
        return;
    // The identity is kept so onAcknowledgement accepts only the O naming this QSO.
    m_uploading = qsoIdentity(m_queue.front());
    m_readyToSend = false;
    m_uploadTicks = 0;
    link->send(message('Q', m_queue.front(), kUpdateQso));
    m_skipAlive = true;
}

void Skyrelay::LogSynchronisieren()
{
    const auto lines = readLog();
    // A log that cannot be read sends no L, so no synchronisation starts.
    if (!lines)
        return;
    const QList<QString> qsos = qsoLines(*lines);
    for (const QString &q : qsos)
        m_delivered.addKnown(qsoIdentity(q));
    // The newest QSO from another station is a safe key only when the link
    // that brought it stayed whole from a finished synchronisation on: a
    // link cut in the middle of one left a gap before its newest QSOs (live
    // ones arrive mixed with the backlog). Else the last safe key: the
    // master sends more, and what the slave has is dropped by its identity.
    if (std::exchange(m_syncedLink, false))
        keepSafeSyncKey(syncKey(qsos, m_s.station));
    // An empty key makes the master send every QSO not logged by this slave.
    sendToMaster(message('L', m_safeSyncKey));
    m_skipAlive = true;
}

void Skyrelay::keepSafeSyncKey(const QString &key)
{
    m_safeSyncKey = key;
    m_profile.writeFile(kSyncFile, u"SYNC", u"KEY", key);
}

void Skyrelay::LogAnSlaveSenden(const QString &key, int n)
{
    Link *link = slaveLink(n);
    if (!link)
        return;
    if (m_sync) {
        // It asks only once: rather than leave it without what it missed, it is served after the other.
        link->send(message('M', QStringLiteral("Could not update Logfile, try later\r\nAn other slave is updating his log.")));
        // A second request from the same slave replaces its earlier one, and the slave goes to the
        // back of the queue.
        std::erase_if(m_syncWaiting, [n](const auto &w) { return w.first == n; });
        m_syncWaiting.emplace_back(n, key);
        return;
    }
    const auto lines = readLog();
    if (!lines)
        return;
    link->send(message('M', QStringLiteral("Logfile update/synchronize in progress!")));
    m_sync = std::make_unique<Sync>();
    m_sync->station = n;
    const QList<QString> qsos = qsoLines(*lines);
    m_sync->plan = syncPlan(qsos, key, n);
    // On their way: the newest stored texts, those still in QSOIN slots, and those waiting for a
    // slot.
    QList<QString> onTheirWay(m_storedForHost.begin(), m_storedForHost.end());
    onTheirWay += qsosForHost(m_profile);
    for (const ForHost &f : m_forHost)
        onTheirWay.append(f.text);
    addOnTheirWay(m_sync->plan, qsos, onTheirWay, n);
    pumpSync();
}

void Skyrelay::pumpSync()
{
    Link *link = slaveLink(m_sync->station);
    // A slave gone mid-way ends its synchronisation unfinished.
    if (!link)
        return endSync(false);
    // At most kSyncWindow QSOs wait for acknowledgement; progress notes pass without taking a
    // place.
    while (m_sync->next < m_sync->plan.size() && m_sync->outstanding.size() < std::size_t(kSyncWindow)) {
        const SyncItem &item = m_sync->plan[m_sync->next++];
        if (!item.qso) {
            link->send(message('M', QStringLiteral("Logfile update/synchronize in progress!\r\nMaster QSO search ") + item.text));
            continue;
        }
        m_sync->outstanding.emplace_back(qsoIdentity(item.text), item.text);
        link->send(message('Q', item.text, kUpdateQso, true));
        ++m_sync->sent;
    }
    // Finished only when every planned item is sent and every QSO acknowledged.
    if (m_sync->next >= m_sync->plan.size() && m_sync->outstanding.empty())
        endSync(true);
}

void Skyrelay::endSync(bool finished)
{
    // Only a finished synchronisation gets the closing note, which carries the count and sets the
    // slave's m_syncedLink.
    if (finished)
        if (Link *link = slaveLink(m_sync->station))
            link->send(message('M', kSyncFinished + QStringLiteral("\r\n%1 QSOs more logged").arg(m_sync->sent)));
    m_sync.reset();
    // A waiting slave that is offline is dropped; one whose start fails (no link, unreadable log)
    // leaves m_sync empty, so the next one is tried.
    while (!m_sync && !m_syncWaiting.empty()) {
        const auto [n, key] = m_syncWaiting.front();
        m_syncWaiting.pop_front();
        if (m_online[index(n)])
            LogAnSlaveSenden(key, n);
    }
}

} // namespace tev::skyrelay
