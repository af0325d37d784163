#pragma once
// TRXSetup — Responsibilities: the transceiver setup window (host command
// 23): every TRX key and the SAMS switch, the enabling rules, Apply (write,
// restart the link), OK and Cancel.
// Collaborations: the station's profile and language texts; TrxLink.
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;

namespace tev {

class SettingsForm;
struct Station;
struct StationWindows;

// Which controls may be used, from the control box and the type.
struct SetupEnabling {
    bool port, type, poll, address, ptc, transverters, modeRead, rts, dtr, handshake, filter, sams;
};
SetupEnabling setupEnabling(bool controlOn, QStringView type);

class TrxSetup final : public QWidget {
    Q_OBJECT
public:
    explicit TrxSetup(StationWindows &ui, QWidget *parent = nullptr);
    void apply();   // Uebernehmen

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createFields();
    QHBoxLayout *buildButtons();
    void updateEnabling();

    StationWindows &m_ui;

    Station &m_station;
    QComboBox *m_port, *m_baud, *m_dataBits, *m_parity, *m_stopBits, *m_handshake, *m_type, *m_ptcBaud, *m_pollRate,
        *m_rts, *m_dtr;
    QWidget *m_icomAddress;
    QCheckBox *m_controlOn, *m_modeRead, *m_transverter2, *m_transverter70, *m_filterSetup, *m_sams;
    SettingsForm *m_lists, *m_switches;   // the port and the radio's lists; the switches
    QTimer m_enablingTimer;   // 500 ms
};

} // namespace tev
