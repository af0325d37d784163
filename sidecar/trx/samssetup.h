#pragma once
// SAMSSetup ("SAMS COM Setup"): the SAMS tuner's port settings. OK writes
// them; they take effect at the next start of the transceiver link.
#include <QWidget>

class QComboBox;

namespace tev {

struct Station;

class SamsSetup final : public QWidget {
    Q_OBJECT
public:
    explicit SamsSetup(Station &station, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Station &m_station;
    QComboBox *m_port, *m_baud, *m_parity, *m_dataBits, *m_stopBits;
};

} // namespace tev
