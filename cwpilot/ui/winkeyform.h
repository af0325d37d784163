#pragma once
// WinKeyForm ("WinKey Setup") — Responsibilities: the WinKeyer's settings
// (speed control, pot range, keying, pin 5, keyer mode and switches): shown
// from section WINKEY, checked, applied to the keyer (Apply) or saved (Save),
// reset; its place in LASTSETUP/WINKEY.
// Collaborations: the WinKeyer protocol's bytes and input check; the keyer
// window, which owns the port.
#include "cwpilot/keying/winkeyer.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;

namespace tev {

class KeyerWindow;
class Profile;

class WinKeyForm final : public QWidget {
    Q_OBJECT
public:
    WinKeyForm(KeyerWindow &keyer, const Profile &profile, bool winKeyerMode, QWidget *parent = nullptr);

    bool Eingabewerte_Pruefen();
    void apply();        // Uebernehmen
    void save();         // Sichern
    void resetKeying();  // KeyingReset
    void totalReset();   // TotalReset

    QLineEdit *box(const QString &name) const;
    QRadioButton *option(const QString &name) const;
    QCheckBox *check(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QHBoxLayout *buildButtons();
    QCheckBox *buildCwDaemonSwitch();   // other programs key through cwpilot (cwdaemon); acts at once
    void showStoredSettings();           // every control from WINKEY, with the window's defaults
    void restorePlace();
    keying::winkey::Settings fromControls() const;
    void showSettings(const keying::winkey::Settings &s);

    KeyerWindow &m_keyer;
    const Profile &m_profile;
    const bool m_winKeyerMode;
};

} // namespace tev
