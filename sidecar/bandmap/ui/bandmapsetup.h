#pragma once
// BandMapSetup1 ("Band Map Setup"): the widths, time limit and display
// choices of one band map, in bandmap.ini SETUP<n>.
#include <QWidget>

namespace tev {

class SettingsForm;
struct StationWindows;

class BandMapSetup final : public QWidget {
    Q_OBJECT
public:
    BandMapSetup(int number, StationWindows &ui, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    StationWindows &m_ui;
    SettingsForm *m_form;
};

} // namespace tev
