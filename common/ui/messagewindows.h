#pragma once
// The two shared message windows.
//
// StatusWindow ("MS"): a small window without close box and one centred label
// `Status`, shown by long work (loading master files, deleting network files,
// closing the TNC link). Its title is the second-radio prefix and "Status";
// it opens at LASTSETUP/MS_VB.TOP and MS_VB.LEFT and writes both back when it
// closes.
//
// Dialog: title "TevLog", an icon, one centred label `A` and "OK", shown
// modally over its caller's window. Hooks let the digital terminal hide the
// docked MMTTY window while it is open.
#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace tev {

class Profile;

class StatusWindow final : public QWidget {
    Q_OBJECT
public:
    StatusWindow(const Profile &profile, const QString &titlePrefix, QWidget *parent = nullptr);
    // Sets the label's text and lets it repaint at once.
    void showStatus(const QString &text);
    QString statusText() const { return m_status->text(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const Profile &m_profile;
    QLabel *m_status;
};

class Dialog final : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget *parent = nullptr);
    void setText(const QString &text) { m_a->setText(text); }

    // Shows text modally over parent (headless: printed and recorded).
    static void showMessage(QWidget *parent, const QString &text);

    // Called when a Dialog opens and closes (the MMTTY window hides meanwhile).
    static void setMmttyHooks(std::function<void()> hide, std::function<void()> show);

private:
    QLabel *m_a;
};

} // namespace tev
