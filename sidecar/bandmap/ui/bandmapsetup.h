#pragma once
// BandMapSetup1 ("Band Map Setup"): the widths, time limit and display
// choices of one band map, in bandmap.ini SETUP<n>.
#include <QWidget>

class QCheckBox;
class QComboBox;

namespace tev {

struct Station;
struct StationWindows;

class BandMapSetup final : public QWidget {
    Q_OBJECT
public:
    BandMapSetup(int number, StationWindows &ui, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const int m_number;
    StationWindows &m_ui;
    Station &m_station;
    QComboBox *m_cw, *m_ssb, *m_time;
    QCheckBox *m_dupe, *m_multi, *m_normal, *m_takeover, *m_spotInfo;
};

} // namespace tev
