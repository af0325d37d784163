#pragma once
// HostWindow — Responsibilities: the host stand-in's main window "TevLog":
// owns the host's bus window, writes SETUP/MAIN-HWND, starts sidecar in the
// station folder, records every message it receives (activation, keys) on
// standard output and in its log, sends host commands, and reports its own
// minimise and restore in SETUP/TEVLOGISVISIBLE as the host does.
// Collaborations: the station's profile; sidecar as a child process.
#include "common/platform/windowbus.h"

#include <QMainWindow>
#include <QProcess>
#include <QTimer>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace tev {
class Profile;
}

namespace hostsim {

class HostWindow final : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const tev::Profile &profile, QString folder, QString sidecarProgram);
    ~HostWindow() override;

    bool start();   // false when the host's window title is taken
    void note(const QString &line);

Q_SIGNALS:
    void finished(int code);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void received(quint32 msg, quint64 wParam, qint64 lParam);
    void sendCommand();
    void stopSidecar();
    void showState();

    const tev::Profile &m_profile;
    const QString m_folder;
    const QString m_sidecarProgram;
    tev::platform::MessageWindow m_bus;
    QProcess m_sidecar;
    QPlainTextEdit *m_log;
    QComboBox *m_command;
    QLabel *m_state;
    QTimer m_stateTimer;   // what the host sees of sidecar, twice a second
    QTimer m_clock;        // LASTSETUP/ACTUAL-UTC, as the host keeps it
};

} // namespace hostsim
