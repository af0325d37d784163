#pragma once
// Skyrelay — Responsibilities: the station's side of the TCP network,
// without windows. The master (station 1) listens for slave n on port
// 14370 + n; a slave connects to the master. Every QSO the local host hands
// over (QSOOUT) goes to every other station, whose skyrelay hands it to its
// host (QSOIN); a slave queues its own QSOs in a file until the master
// acknowledged each; a slave that connects fetches from the master's log
// every QSO it is missing; alive messages keep the online list; a station
// silent for 8 supervision ticks is dropped; talk lines go to every station.
// A received QSO that finds no free QSOIN slot waits in order until one is
// free, and is acknowledged only then; a QSO delivered before is dropped.
// Collaborations: Link (one authenticated connection), the hand-over keys
// and stores, the log synchronisation, TEVLOG.INI.
#include "skyrelay/link.h"
#include "skyrelay/logsync.h"
#include "skyrelay/protocol.h"
#include "skyrelay/stores.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

class QTcpServer;

namespace tev {
class Profile;
class ProgramFolders;
} // namespace tev

namespace tev::skyrelay {

struct RelaySettings {
    int station = 1;                  // NETWORK/INETSTATIONNUMBER
    QString masterAddress;            // NETWORK/IP-MASTER
    int listenBase = kPortBase;       // the master listens on listenBase + n
    int connectBase = kPortBase;      // a slave connects to connectBase + n
    QByteArray networkKey;            // empty: no link is made
    bool isMaster() const { return station == 1; }
    bool valid() const { return station >= 1 && station <= kStations; }
};

class Skyrelay final : public QObject {
    Q_OBJECT
public:
    Skyrelay(const ProgramFolders &folders, const Profile &profile, RelaySettings settings, QObject *parent = nullptr);
    ~Skyrelay() override;

    void start();
    // Program end: the master says goodbye to every slave, a slave to the master.
    void shutDown();

    const RelaySettings &settings() const { return m_s; }
    bool stationOnline(int n) const { return m_online[index(n)]; }
    QString stationStatus(int n) const { return m_status[index(n)]; }
    int stationSilence(int n) const { return m_silence[index(n)]; }
    bool syncBusy() const { return m_sync != nullptr; }
    int reconnectCount() const { return m_reconnects; }
    qsizetype waitingForHost() const { return qsizetype(m_forHost.size()); }
    qsizetype queued() const { return m_queue.size(); }
    QString operatorName() const { return m_op; }
    void setOperatorName(const QString &op) { m_op = op; }

    // The timers' work, callable by hand.
    void Gesicherte_eigene_QSOs_verteilen();   // QSOverteilen, and whenever TEVLOG.INI changes
    void Master_Senden();
    void SlaveSenden();
    void SlaveAutomaticConnect();
    void Abbruch();
    void connectToMaster();
    // A talk line typed here.
    void sendTalk(const QString &text);

Q_SIGNALS:
    void statusChanged(const QString &text);
    void messageShown(const QString &text, const QString &title);
    void talkLine(const QString &text);
    void onlineChanged();
    void traffic(int station);
    void command(const QString &command);   // NETWORK/COMMAND
    void hostGone();

private:
    static std::size_t index(int n) { return std::size_t(n - 1); }
    Sender sender(bool updating = false) const;
    QByteArray message(char type, const QString &data1, const QString &data2 = {}, bool updating = false) const;
    void readSettings();
    void setStatus(const QString &text);
    void showMessage(const QString &text, const QString &title = QStringLiteral("TevLog"));
    void showTalk(const QString &text);
    void updateOwnStatus();
    void clearStation(int n);

    // Links.
    void dropLink(std::size_t i);   // closed, and gone once its events are over
    void listen(int n);
    void accepted(int n);
    void adopt(Link *link);
    void linkLost(Link *link, const QString &why, int errorNumber);
    void received(Link *link, const QByteArray &bytes);
    void sendToSlaves(const QByteArray &text, int except = 0);
    void sendToMaster(const QByteArray &text);
    Link *slaveLink(int n) const { return m_links[index(n)]; }

    // Messages.
    void onQso(Link *link, const Message &m);
    void onAcknowledgement(Link *link, const Message &m);
    void onAlive(const Message &m);
    void onMasterClosed();
    void slaveClosed(int n, const QString &why, int errorNumber);
    void Stationszaehler_auswerten();

    // QSOs for the host.
    struct ForHost {
        QString text;
        std::uint64_t id;
        int ackTo;    // 0: none; else the station (master: a slave; slave: 1) to acknowledge once stored
    };
    void deliver(const QString &text, int ackTo);
    void storeWaiting();
    void acknowledge(int station, std::uint64_t id);
    void seedFromLog();

    // The upload queue and the synchronisation.
    void uploadNext();
    void LogSynchronisieren();
    void keepSafeSyncKey(const QString &key);
    void LogAnSlaveSenden(const QString &key, int n);
    void pumpSync();
    void endSync(bool finished);
    QString logPath() const;
    std::optional<QList<QString>> readLog();

    const ProgramFolders &m_folders;
    const Profile &m_profile;
    RelaySettings m_s;
    QString m_mode, m_frequency, m_running, m_op, m_ownCall;

    std::array<bool, kStations> m_online{};
    std::array<int, kStations> m_silence{};
    std::array<QString, kStations> m_status;
    std::array<QPointer<Link>, kStations> m_links{};   // master: one a slave; slave: [0] the master
    std::array<QTcpServer *, kStations> m_servers{};
    std::vector<QPointer<Link>> m_pending;             // connections still proving the key

    QTimer m_qsoVerteilen, m_masterSenden, m_slaveSenden, m_slaveConnect, m_abbruch;
    QFileSystemWatcher m_watcher;   // TEVLOG.INI replaced: the host handed over or took a QSO
    QTimer m_soon;
    bool m_skipAlive = false, m_aliveTick = false, m_connecting = false, m_readyToSend = true, m_ending = false;
    // A slave's log synchronisation: the key up to which it has every QSO of
    // the master's log for certain (kept in Temp\skyrelay.ini), and whether
    // the link has been whole since a synchronisation finished on it (then
    // everything received on it came in order, and its newest QSO is safe).
    QString m_safeSyncKey;
    bool m_syncedLink = false;
    int m_reconnects = 0, m_uploadTicks = 0;
    std::uint64_t m_uploading = 0;   // identity of the QSO sent and not yet acknowledged

    UploadQueue m_queue;
    Delivered m_delivered;
    std::deque<ForHost> m_forHost;
    std::unordered_set<std::uint64_t> m_waitingIds;   // the identities in m_forHost
    std::deque<QString> m_storedForHost;              // the newest stored: the host may not have logged them yet

    struct Sync;
    std::unique_ptr<Sync> m_sync;
    std::deque<std::pair<int, QString>> m_syncWaiting;   // slaves told "try later": served next, in turn
};

} // namespace tev::skyrelay
