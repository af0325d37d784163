#pragma once
// PR_FSetup ("Macro Setup"): the eight macro buttons' cluster commands and
// captions, in PR-TNC BUTTON-n-COMMAND and BUTTON-n-TEXT.
#include <QWidget>

#include <array>

class QLineEdit;

namespace tev {

struct Station;
struct StationWindows;

class MacroSetup final : public QWidget {
    Q_OBJECT
public:
    explicit MacroSetup(StationWindows &ui, QWidget *parent = nullptr);
    void accept();   // OK

Q_SIGNALS:
    void saved();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    StationWindows &m_ui;
    Station &m_station;
    std::array<QLineEdit *, 8> m_commands{}, m_captions{};
};

} // namespace tev
