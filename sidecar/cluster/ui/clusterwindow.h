#pragma once
// PR_Form ("DX Cluster TevLog") — Responsibilities: the three spot sources
// (TNC on a serial port, telnet cluster, station network) shown with a
// colour list, command box, send box and buttons each; the band, mode and
// origin filters; eight macro buttons and their setup; the clicked line for
// the host.
// Collaborations: ClusterHub (the sources, the spot processing, the timers,
// the host's DX spot commands, the SO2R copy); ColourList; the station's profile.
#include "sidecar/cluster/link/clusterhub.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <array>
#include <map>

class QComboBox;
class QHBoxLayout;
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

    cluster::SpotProcessor &processor() { return m_hub.processor(); }
    cluster::ClusterHub &hub() { return m_hub; }
    ColourList *list(int source) const { return m_lists[std::size_t(source - 1)]; }
    QPushButton *telnetButton() const { return m_telnetPort; }
    QComboBox *telnetHosts() const { return m_telnetCommand; }
    QComboBox *telnetSendBox() const { return m_telnetSend; }
    bool telnetConnected() const { return m_hub.telnet().connected(); }
    void selectTab(int source);

    void Telnet_Connect_Toggle();
    void sendTelnet(const QString &text);   // TelnetSend Enter
    void PR_Macro_Send(const QString &text);
    void DXSpotSendenTimer_Timer() { m_hub.DXSpotSendenTimer_Timer(); }
    void TNC_Port_Open();
    void TNC_Port_Close();
    void setMacroCaptions();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFilterRows();
    void buildPages();
    QHBoxLayout *buildMacroButtons();
    void openState();
    void connectHub();
    void echo(const QString &text, int source) { m_hub.echo(text, source); }
    QString text(int number) const { return m_hub.text(number); }
    void lineClicked(int source, const QString &line);
    void updateFilters();
    void telnetClosed();

    StationWindows &m_ui;

    Station &m_station;
    cluster::ClusterHub m_hub;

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
};

// Command 21 opens the cluster window.
void installClusterWindow(StationWindows &ui);

} // namespace tev
