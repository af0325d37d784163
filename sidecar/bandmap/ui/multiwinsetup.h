#pragma once
// MultiWinSetup ("Multi Window Setup"): the multiplier window's time limit
// and spot details, in multiwin.ini SETUP.
#include <QWidget>

namespace tev {

class SettingsForm;
struct StationWindows;

class MultiWinSetup final : public QWidget {
    Q_OBJECT
public:
    explicit MultiWinSetup(StationWindows &ui, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    StationWindows &m_ui;
    SettingsForm *m_form = nullptr;
};

} // namespace tev
