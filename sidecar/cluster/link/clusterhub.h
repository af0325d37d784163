#pragma once
// ClusterHub — Responsibilities: the cluster window's work without its
// widgets: the three spot sources (TNC, telnet node, station network), every
// line through the SpotProcessor, the spots for the network's master and
// for the station's tools, the host's DX spot commands (DXSPOTSEND) to the
// sources that are on, and the SO2R copy of the band files, each on its
// timer. What a source says is listed through the signal listed().
// Collaborations: SpotProcessor; TelnetLink, TncLink and NetworkFolder (the
// transports); SpotBroadcast; the Station. The window (ClusterWindow) shows
// and asks.
#include "sidecar/cluster/link/networkfolder.h"
#include "sidecar/cluster/link/spotbroadcast.h"
#include "sidecar/cluster/link/telnetlink.h"
#include "sidecar/cluster/link/tnclink.h"
#include "sidecar/cluster/spotprocessing.h"

#include <QObject>
#include <QTimer>

#include <map>

namespace tev {

struct Station;

namespace cluster {

class ClusterHub final : public QObject {
    Q_OBJECT
public:
    explicit ClusterHub(Station &station, QObject *parent = nullptr);
    ~ClusterHub() override;

    SpotProcessor &processor() { return m_processor; }
    TelnetLink &telnet() { return m_telnet; }
    const TelnetLink &telnet() const { return m_telnet; }
    TncLink &tnc() { return m_tnc; }

    // The station network at opening: said in its list, its stale spots
    // dropped; false when it cannot be used (off, or its folder is missing).
    bool openNetwork();
    // The timers: the SO2R copy, the network's spots, the host's DX spot commands.
    void start();
    // The window's "Network" switch: spots go to and come from the master only while it is on.
    void setNetworkSwitch(bool on) { m_networkSwitch = on; }

    // A line of ours shown in a source's list (a command sent, a notice).
    void echo(const QString &text, int source) { m_processor.PR_Line_Process(text, 0, source); }
    // A line received from the TNC or the node, handled and handed to the master.
    void takeLine(const QString &line, int source, QStringView procedure);
    // A line for the node, shown; "QUIT" ends the link (true then).
    bool sendTelnet(const QString &text);
    void sendTnc(const QString &text);
    void tncCommand(const QString &command);
    // A Text_ file for the master, shown.
    void sendNetworkText(const QString &text);

    void NetzwerkSpotAufnehmen_Timer();
    void DXSpotSendenTimer_Timer();
    void copySo2rFiles();

    // The host's language text of that number ("No Text n" without one).
    QString text(int number) const;

Q_SIGNALS:
    void listed(int source, const QString &line);

private:
    bool networkOn() const;
    void PR_Spot_an_Netzwerk_Master_senden(const QString &line);

    Station &m_station;
    SpotProcessor m_processor;
    TelnetLink m_telnet;
    TncLink m_tnc;
    NetworkFolder m_networkFolder;
    SpotBroadcast m_spotBroadcast;   // new spots for the station's tools, when BROADCAST is on

    QTimer m_so2rCopy;      // PR_SO2R_DatenFilesKopieren, 1980 ms
    QTimer m_networkRead;   // NetzwerkSpotAufnehmen, 1503 ms
    QTimer m_spotSend;      // DXSpotSendenTimer, 1014 ms
    bool m_networkDead = false;
    bool m_networkSwitch = false;
    std::map<QString, qint64> m_so2rTimes;
};

} // namespace cluster
} // namespace tev
