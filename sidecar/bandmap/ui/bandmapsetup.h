#pragma once
// BandMapSetup1 ("Band Map Setup"): the widths, time limit and display
// choices of one band map, in bandmap.ini SETUP<n>.
#include <QWidget>

#include <functional>

namespace tev {

class SettingsForm;
struct Station;

class BandMapSetup final : public QWidget {
    Q_OBJECT
public:
    // mmttyShown hides MMTTY's window while this one is open (false) and
    // shows it again (true) when it closes.
    BandMapSetup(int number, Station &station, std::function<void(bool)> mmttyShown, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Station &m_station;
    std::function<void(bool)> m_mmttyShown;
    SettingsForm *m_form;
};

} // namespace tev
