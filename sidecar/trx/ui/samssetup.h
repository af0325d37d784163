#pragma once
// SAMSSetup ("SAMS COM Setup"): the SAMS tuner's port settings. OK writes
// them; they take effect at the next start of the transceiver link.
#include <QWidget>

namespace tev {

class SettingsForm;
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
    SettingsForm *m_form;
};

} // namespace tev
