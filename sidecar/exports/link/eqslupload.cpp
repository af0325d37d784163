/*
 * Uploads ADIF text to an HTTPS import form and sorts the returned page into a Result. upload()
 * reads the user's password from the desktop keychain asynchronously, then post() sends a
 * multipart form with the user, the password and the ADIF as a file. The outcome, whether a
 * certificate problem, a timeout, a network error or the page's wording judged by readAnswer, goes
 * to finish(). finish() clears m_busy and calls the stored done callback, then forgets it.
 */
#include "sidecar/exports/link/eqslupload.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace tev {

namespace {

const QString kService = QStringLiteral("TevLog eQSL");

QHttpPart textPart(const char *name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
    part.setBody(value);
    return part;
}

} // namespace

QUrl EqslUpload::endpoint()
{
    // The environment variable can point uploads elsewhere; a URL that is not https or not valid
    // becomes empty, and post() then finishes with NetworkError without sending.
    const QByteArray fromEnvironment = qgetenv("TEVLOG_EQSL_URL");
    const QUrl url(fromEnvironment.isEmpty() ? QStringLiteral("https://www.eqsl.cc/qslcard/ImportADIF.cfm")
                                             : QString::fromUtf8(fromEnvironment));
    return url.scheme() == u"https" && url.isValid() ? url : QUrl();
}

EqslUpload::Result EqslUpload::readAnswer(const QByteArray &page)
{
    const QString text = QString::fromLatin1(page);
    // The login refusal is tested first. After it, counted added records win over the other words,
    // so a page saying "Result: 1 out of 1 records added" is Uploaded even if it mentions
    // Duplicate, while "0 out of 1" falls through to the later tests.
    if (text.contains(QStringLiteral("No match on"), Qt::CaseInsensitive))
        return LoginRefused;
    static const QRegularExpression kAdded(QStringLiteral("Result:\\s*(\\d+)\\s+out of\\s+\\d+\\s+records? added"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = kAdded.match(text); m.hasMatch() && m.captured(1).toInt() > 0)
        return Uploaded;
    if (text.contains(QStringLiteral("Duplicate"), Qt::CaseInsensitive))
        return Duplicate;
    if (text.contains(QStringLiteral("Error"), Qt::CaseInsensitive) || text.contains(QStringLiteral("Result:"), Qt::CaseInsensitive))
        return Rejected;
    // A page with none of these words counts as NetworkError.
    return NetworkError;
}

EqslUpload::EqslUpload(QObject *parent) : QObject(parent) {}

void EqslUpload::storePassword(const QString &user, const QString &password, std::function<void(QString)> done)
{
    // Deleted after it finishes. done gets an empty string on success, otherwise the keychain's
    // error text.
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(user);
    job->setTextData(password);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *j) {
        done(j->error() == QKeychain::NoError ? QString() : j->errorString());
    });
    job->start();
}

void EqslUpload::upload(const QString &adif, const QString &user, const QString &hostPassword, std::function<void(int)> done)
{
    m_busy = true;
    m_done = std::move(done);
    // The desktop's secret store first; the host's key when it has none.
    auto *job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(user);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [this, adif, user, hostPassword](QKeychain::Job *j) {
        const auto *read = static_cast<QKeychain::ReadPasswordJob *>(j);
        // A failed read or an empty stored password falls back to hostPassword.
        post(adif, user, read->error() == QKeychain::NoError && !read->textData().isEmpty() ? read->textData() : hostPassword);
    });
    job->start();
}

void EqslUpload::post(const QString &adif, const QString &user, const QString &password)
{
    const QUrl url = endpoint();
    if (url.isEmpty()) {
        finish(NetworkError);
        return;
    }
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // PEM certificates from the named file are added to the default ones rather than replacing
    // them; a file that cannot be opened leaves the defaults alone.
    if (const QByteArray ca = qgetenv("TEVLOG_EQSL_CA"); !ca.isEmpty()) {
        QFile f(QString::fromLocal8Bit(ca));
        if (f.open(QIODevice::ReadOnly))
            tls.addCaCertificates(QSslCertificate::fromData(f.readAll(), QSsl::Pem));
    }
    request.setSslConfiguration(tls);
    // In milliseconds. A variable that is not a number reads as 0, which setTransferTimeout takes
    // as no timeout.
    const int limit = qEnvironmentVariableIsSet("TEVLOG_EQSL_TIMEOUT_MS") ? qEnvironmentVariableIntValue("TEVLOG_EQSL_TIMEOUT_MS") : 30000;
    request.setTransferTimeout(limit);
    // The form carries the login: it goes to this page only, never on to where a redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("EQSL_USER", user.toLatin1()));
    // The password goes as UTF-8, the user name as Latin-1.
    form->append(textPart("EQSL_PSWD", password.toUtf8()));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"Filename\"; filename=\"qso.adi\""));
    file.setBody(adif.toLatin1());
    form->append(file);
    QNetworkReply *reply = m_net.post(request, form);
    // Parented to the reply, so the form is deleted with it.
    form->setParent(reply);
    // Shared between both handlers. sslErrors sets it because the certificate problem should be
    // reported as NotTrusted, whatever error code the reply ends with.
    auto trusted = std::make_shared<bool>(true);
    connect(reply, &QNetworkReply::sslErrors, reply, [trusted](const QList<QSslError> &) { *trusted = false; });
    connect(reply, &QNetworkReply::finished, this, [this, reply, trusted] {
        // deleteLater keeps the reply readable for the rest of this handler.
        reply->deleteLater();
        if (!*trusted) {
            finish(NotTrusted);
        } else if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
            finish(NoAnswer);
        } else if (reply->error() != QNetworkReply::NoError) {
            finish(reply->error() == QNetworkReply::SslHandshakeFailedError ? NotTrusted : NetworkError);
        } else {
            finish(readAnswer(reply->readAll()));
        }
    });
}

void EqslUpload::finish(int result)
{
    m_busy = false;
    // m_done is emptied before the call, so a second finish does nothing, and done can start
    // another upload.
    if (auto done = std::exchange(m_done, nullptr))
        done(result);
}

} // namespace tev
