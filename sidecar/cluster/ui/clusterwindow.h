#pragma once
// PR_Form ("DX Cluster TevLog") — Responsibilities: the three spot sources
// (TNC on a serial port, telnet cluster, station network) with a colour list,
// command box, send box and buttons each; the band, mode and origin filters;
// eight macro buttons and their setup; the host's DX spot commands; the
// clicked line for the host; the SO2R copy of the band files.
// Collaborations: SpotProcessor (every line); TelnetLink, TncLink and
// NetworkFolder (the transports); ColourList; the station's profile.
#include "sidecar/cluster/link/networkfolder.h"
#include "sidecar/cluster/link/spotbroadcast.h"
#include "sidecar/cluster/link/telnetlink.h"
#include "sidecar/cluster/link/tnclink.h"
#include "sidecar/cluster/spotprocessing.h"

#include <QCheckBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <map>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace tev {

struct Station;
struct StationWindows;
class ColourList;

class ClusterWindow final : public QWidget {
    Q_OBJECT
public:
    explicit ClusterWindow(StationWindows &ui, QWidget *parent = nullptr);
    ~ClusterWindow() override;

    cluster::SpotProcessor &processor() { return m_processor; }
    ColourList *list(int source) const { return m_lists[std::size_t(source - 1)]; }
    QPushButton *telnetButton() const { return m_telnetPort; }
    QComboBox *telnetHosts() const { return m_telnetCommand; }
    QComboBox *telnetSendBox() const { return m_telnetSend; }
    bool telnetConnected() const { return m_telnet.connected(); }
    void selectTab(int source);

    void Telnet_Connect_Toggle();
    void sendTelnet(const QString &text);   // TelnetSend Enter
    void PR_Macro_Send(const QString &text);
    void DXSpotSendenTimer_Timer();
    void TNC_Port_Open();
    void TNC_Port_Close();
    void setMacroCaptions();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void echo(const QString &text, int source) { m_processor.PR_Line_Process(text, 0, source); }
    QString text(int number) const;
    // A line received from the TNC or the node, handled and handed to the master.
    void takeLine(const QString &line, int source, QStringView procedure);
    void lineClicked(int source, const QString &line);
    void PR_Spot_an_Netzwerk_Master_senden(const QString &line);
    void sendNetworkText(const QString &text);   // a Text_ file for the master, echoed
    void NetzwerkSpotAufnehmen_Timer();
    void copySo2rFiles();
    bool networkOn() const;
    void updateFilters();
    void tncCommand(const QString &command);
    void telnetClosed();

    StationWindows &m_ui;

    Station &m_station;
    cluster::SpotProcessor m_processor;
    cluster::TelnetLink m_telnet;
    cluster::TncLink m_tnc;
    cluster::NetworkFolder m_networkFolder;
    SpotBroadcast m_spotBroadcast;   // new spots for the station's tools, when BROADCAST is on

    QWidget *m_filterRows;
    QCheckBox *m_all, *m_cw, *m_ssb, *m_network;
    std::map<QString, QCheckBox *> m_bandBoxes;
    std::array<QCheckBox *, 7> m_origins{};
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    std::array<ColourList *, 3> m_lists{};
    QComboBox *m_tncCommand, *m_tncSend, *m_telnetCommand, *m_telnetSend, *m_netSend;
    QPushButton *m_tncPort, *m_telnetPort;
    std::array<QPushButton *, 8> m_macros{};

    QTimer m_so2rCopy;      // PR_SO2R_DatenFilesKopieren, 1980 ms
    QTimer m_networkRead;   // NetzwerkSpotAufnehmen, 1503 ms
    QTimer m_spotSend;      // DXSpotSendenTimer, 1014 ms
    bool m_networkDead = false;
    std::map<QString, qint64> m_so2rTimes;
};

// Command 21 opens the cluster window.
void installClusterWindow(StationWindows &ui);

} // namespace tev
