#pragma once
// MessageWindow ("Dialog", "TevLog") — Responsibilities: skyrelay's notes to
// the operator (connections, synchronisation, errors), shown without
// blocking: a label and "OK"; a new note replaces the last.
// Collaborations: NetWindow, which places it at LASTSETUP NETDIALOG.*.
#include <QWidget>

class QLabel;

namespace tev {
class Profile;
}

namespace tev::skyrelay {

class MessageWindow final : public QWidget {
    Q_OBJECT
public:
    MessageWindow(const Profile &profile, QWidget *parent = nullptr);
    void showNote(const QString &text, const QString &title);
    QString text() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const Profile &m_profile;
    QLabel *m_label;
};

} // namespace tev::skyrelay
