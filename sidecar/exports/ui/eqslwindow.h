#pragma once
// EqslWindow ("eqsl", "Online Logging [EQSL]") — Responsibilities: every
// 1503 ms the first QSO the host handed over in ONLINELOGGING EQSL1..EQSL6
// (a log line in two halves) is taken, its keys emptied, checked to line up
// and uploaded; the list shows number, call, band, time and the result.
// An upload that may work later waits in Temp\eqsl_retry.txt (log lines
// only, never the login) and is tried again a minute after it failed; a
// line that cannot be read waits there too, for the operator, with a line
// in the list that says so.
// Collaborations: EqslUpload (the HTTPS upload), the ADIF record of
// sidecar/exports, TEVLOG.INI ONLINELOGGING.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;

namespace tev {

struct Station;
class EqslUpload;

class EqslWindow final : public QWidget {
    Q_OBJECT
public:

    explicit EqslWindow(Station &station, QWidget *parent = nullptr);
    void EQSLSenden();   // one tick
    QPlainTextEdit *list() const { return m_list; }
    bool uploading() const;
    QString retryFile() const;
    // A failed upload is tried again this long after the last try (a minute; tests shorten it).
    void setRetryInterval(int ms) { m_retryAfterMs = ms; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void upload(const QString &line, bool fromRetry);
    void listResult(const QString &line, int result);
    QStringList retries() const;
    void writeRetries(const QStringList &lines);

    Station &m_station;
    QPlainTextEdit *m_list;
    EqslUpload *m_upload;
    QTimer m_timer;
    QElapsedTimer m_lastRetry;
    int m_retryAfterMs = 60000;
};

} // namespace tev
