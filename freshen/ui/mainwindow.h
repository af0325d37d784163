#pragma once
// MainWindow ("frmMain", "<product> Internet Update") — Responsibilities:
// the updater's one window: "Update Start" (once a run), the status text,
// the progress of the current transfer and its byte count.
// Collaborations: Freshen.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tev::freshen {

class Freshen;

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Freshen &run, QWidget *parent = nullptr);
    QPushButton *startButton() const { return m_start; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *bytesLabel() const { return m_bytes; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Freshen &m_run;
    QPushButton *m_start;
    QLabel *m_status, *m_bytes;
    QProgressBar *m_progress;
};

} // namespace tev::freshen
