#pragma once
// The modems' own controls in the terminal: the PTC-II's command window, and
// MMVARI's row of boxes and buttons over the received view with its popup
// and its Display Setup menu. A button of the terminal never takes the focus
// from the transmit view.
#include <QWidget>

#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;

namespace tev {

class MmvariModem;
class Profile;
class PtcModem;

QPushButton *terminalButton(QWidget *parent, const char *name, const QString &caption, const QString &tip);

// ModemTerminal ("Modem Terminal"): commands typed for the PTC-II.
class ModemTerminal final : public QWidget {
public:
    explicit ModemTerminal(PtcModem &ptc);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PtcModem &m_ptc;
    QLineEdit *m_line;
};

// MMVARI's boxes and buttons in frame; its TX and TX Off buttons do what the terminal's do.
void buildMmvariControls(QWidget *frame, MmvariModem &mmvari, const std::function<void()> &transmitOn,
                         const std::function<void()> &transmitOff);
// Setup > Display Setup: waterfall or FFT, its bandwidth and its scale, as MMVARI has them now.
void addMmvariDisplayMenu(QMenu *setup, MmvariModem &mmvari, const Profile &profile);

} // namespace tev
