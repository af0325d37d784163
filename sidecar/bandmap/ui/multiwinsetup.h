#pragma once
// MultiWinSetup ("Multi Window Setup"): the multiplier window's time limit
// and spot details, in multiwin.ini SETUP.
#include <QWidget>

namespace tev {

class SettingsForm;
class Profile;

class MultiWinSetup final : public QWidget {
    Q_OBJECT
public:
    explicit MultiWinSetup(const Profile &profile, QWidget *parent = nullptr);
    void accept();   // OK

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const Profile &m_profile;
    SettingsForm *m_form = nullptr;
};

} // namespace tev
