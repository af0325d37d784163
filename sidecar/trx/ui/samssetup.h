#pragma once
// SAMSSetup ("SAMS COM Setup"): the SAMS tuner's port settings. OK writes
// them; they take effect at the next start of the transceiver link.
#include <QWidget>

class QComboBox;

namespace tev {

struct Station;
struct StationWindows;

class SamsSetup final : public QWidget {
    Q_OBJECT
public:
    explicit SamsSetup(StationWindows &ui, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    StationWindows &m_ui;
    Station &m_station;
    QComboBox *m_port, *m_baud, *m_parity, *m_dataBits, *m_stopBits;
};

} // namespace tev
