#pragma once
// EqslUpload — Responsibilities: one QSO's ADIF record to eQSL's real-time
// upload page (ImportADIF.cfm) as a multipart form POST over verified
// HTTPS: the record as the file field "Filename", the login in the form
// fields EQSL_USER and EQSL_PSWD (never in a URL), and the service's answer
// read into a small result number. The page and an extra certificate
// authority come from the environment only (TEVLOG_EQSL_URL, an https
// address; TEVLOG_EQSL_CA, a PEM file), for a local test server; the answer
// limit from TEVLOG_EQSL_TIMEOUT_MS (default 30 s). The password is asked
// of the desktop's secret store first (service "TevLog eQSL", key the
// login), the host's key after that; it is never shown, logged or kept.
// Collaborations: Qt Network; QtKeychain.
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace tev {

class EqslUpload final : public QObject {
    Q_OBJECT
public:
    // The results, as the online logger's list shows them.
    enum Result {
        Uploaded = 0,       // "Result: 1 out of 1 records added"
        Duplicate = 1,      // the service has the QSO already
        Rejected = 2,       // the service refused the record (its answer names why)
        LoginRefused = 3,   // no match on the login
        NoAnswer = 4,       // no answer within the limit
        NotTrusted = 5,     // the server's certificate is not trusted: nothing was sent
        NetworkError = 6,   // no connection, or an answer that is no page of the service
        NotLinedUp = 7,     // the log line's columns do not line up: not sent
    };
    // Worth another try later (the QSO waits in the retry file meanwhile).
    static bool retry(int result) { return result == LoginRefused || result == NoAnswer || result == NotTrusted || result == NetworkError; }
    // The service's page; an address that is not https is refused (empty).
    static QUrl endpoint();
    // The service's answer page read as a result.
    static Result readAnswer(const QByteArray &page);

    // The password into the desktop's secret store (sidecar --store-eqsl-password LOGIN);
    // done(error) with an empty error on success.
    static void storePassword(const QString &user, const QString &password, std::function<void(QString)> done);

    explicit EqslUpload(QObject *parent = nullptr);
    bool busy() const { return m_busy; }
    // The record uploaded under the login; hostPassword is the host's key,
    // used when the secret store has none. done(result) comes later.
    void upload(const QString &adif, const QString &user, const QString &hostPassword, std::function<void(int)> done);

private:
    void post(const QString &adif, const QString &user, const QString &password);
    void finish(int result);

    QNetworkAccessManager m_net;
    std::function<void(int)> m_done;
    bool m_busy = false;
};

} // namespace tev
