// The online logger against a local HTTPS server with a throw-away
// certificate authority (openssl): one multipart POST per QSO with the
// login in the form, the keys emptied, an untrusted server refused before
// anything is sent, a stalling server given up on while the timers run, a
// failed upload kept for a retry without the password.
#include "sidecar/core/stationwindows.h"
#include "sidecar/exports/link/eqslupload.h"
#include "sidecar/exports/ui/eqslwindow.h"
#include "sidecar/exports/ui/exportwindows.h"
#include "tests/exports/logline.h"
#include "tests/harness/harness.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tev;
using namespace testing_support;
using F = tev::LogField;

namespace {

bool run(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// A certificate authority of the test's own and a server certificate for 127.0.0.1.
struct Authority {
    QTemporaryDir dir;
    bool made = false;
    Authority()
    {
        const QString d = dir.path();
        QFile ext(dir.filePath(QStringLiteral("ext.cnf")));
        made = ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") > 0;
        ext.close();
        made = made
            && run(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                       "-subj", "/CN=TevLog test authority"})
            && run(d, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"})
            && run(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                       "server.pem", "-days", "2", "-extfile", "ext.cnf"});
    }
    QString file(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

// eQSL's upload page, as far as the logger sees it: every request recorded,
// answered with the service's result line, or never answered.
class UploadPage : public QObject {
public:
    explicit UploadPage(const Authority &ca)
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(QSslCertificate(testing_support::fileBytes(ca.file("server.pem"))));
        c.setPrivateKey(QSslKey(testing_support::fileBytes(ca.file("server.key")), QSsl::Rsa));
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(c);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qsizetype at = buffer->indexOf("Content-Length:");
                    const int length = at < 0 ? 0 : buffer->mid(at + 15, buffer->indexOf("\r\n", at) - at - 15).trimmed().toInt();
                    if (buffer->size() < end + 4 + length)
                        return;
                    requests.push_back(*buffer);
                    if (stall)
                        return;
                    const QByteArray page = "<HTML><BODY>Result: 1 out of 1 records added<BR></BODY></HTML>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    s->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/qslcard/ImportADIF.cfm").arg(m_server.serverPort()); }

    std::vector<QByteArray> requests;
    bool stall = false;

private:
    QSslServer m_server;
};

// The upload page and the station's way to it (a local page, our authority, a short answer limit).
struct Service {
    Authority ca;
    UploadPage page{ca};
    Service()
    {
        qputenv("TEVLOG_EQSL_URL", page.url().toUtf8());
        qputenv("TEVLOG_EQSL_CA", ca.file("ca.pem").toUtf8());
        qputenv("TEVLOG_EQSL_TIMEOUT_MS", "1500");
    }
    ~Service()
    {
        for (const char *name : {"TEVLOG_EQSL_URL", "TEVLOG_EQSL_CA", "TEVLOG_EQSL_TIMEOUT_MS"})
            qunsetenv(name);
    }
};

struct Logger {
    TempStation folder{false};
    Station station{folder.folders(), folder.profile()};
    StationWindows ui{station};
    EqslWindow *window = nullptr;

    Logger()
    {
        const Profile &p = folder.profile();
        p.write(u"ONLINELOGGING", u"SERVICE", u"EQSL");
        p.write(u"ONLINELOGGING", u"CALL", u"DL7TEV");
        p.write(u"ONLINELOGGING", u"PASSWORD", u"s3cret!pw");
        p.write(u"TEMP", u"VERSION", u"V2.10");
        installExportWindows(ui);
        ui.windows.open(u"eqsl");
        window = qobject_cast<EqslWindow *>(ui.windows.window(u"eqsl"));
    }
    // The host hands a QSO over in two halves; the first loses its leading blanks on the way.
    void handOver(int pair, const QString &line)
    {
        const Profile &p = folder.profile();
        p.write(u"ONLINELOGGING", QStringLiteral("EQSL%1").arg(pair * 2 - 1), line.left(146).trimmed());
        p.write(u"ONLINELOGGING", QStringLiteral("EQSL%1").arg(pair * 2), line.mid(146));
    }
    QString key(int n) const { return folder.profile().read(u"ONLINELOGGING", QStringLiteral("EQSL%1").arg(n), u"-"); }
    bool sent() { return waitUntil([this] { return !window->uploading(); }, 10000); }
};

// A QSO line as the host hands it over: the profile file keeps the blanks
// inside the line, so the line has none where the halves meet and at its end.
QString qso(const char *number, const char *call, const char *time)
{
    QString line = logLine({{F::QsoNumber, number}, {F::Callsign, call}, {F::Date, "28.11.2026"}, {F::Time, time},
                            {F::Band, "40"}, {F::RstReceived, "599"}, {F::RstSent, "599"}, {F::Mode, "CW"},
                            {F::Frequency, "7025.10"}, {F::Iota, "EU-005"}, {F::Comment, "tnx fer QSO"}});
    line[146] = u'.';
    line[291] = u'.';
    return line;
}

TEST(OnlineLogger, UploadsEachQsoOnceOverVerifiedHttps)
{
    Service service;
    ASSERT_TRUE(service.ca.made) << "openssl (scripts/install-deps installs it)";
    UploadPage &page = service.page;
    Logger l;
    ASSERT_NE(l.window, nullptr);
    EXPECT_EQ(l.window->windowTitle(), u" Online Logging [EQSL]");

    // Two QSOs: two POSTs, one each tick, the keys emptied.
    l.handOver(1, qso("12", "DL1ABC", "00:04"));
    l.handOver(2, qso("13", "K1AB", "00:06"));
    l.window->EQSLSenden();
    EXPECT_EQ(l.key(1), u"");
    EXPECT_EQ(l.key(2), u"");
    EXPECT_NE(l.key(3), u"");   // one QSO a tick
    ASSERT_TRUE(l.sent());
    l.window->EQSLSenden();
    ASSERT_TRUE(l.sent());
    ASSERT_EQ(page.requests.size(), 2u) << l.window->list()->toPlainText().toStdString();
    const QByteArray &first = page.requests[0];
    EXPECT_TRUE(first.startsWith("POST /qslcard/ImportADIF.cfm HTTP/1.1")) << first.left(80).toStdString();
    EXPECT_FALSE(first.left(first.indexOf("\r\n")).contains("s3cret"));   // never in the address
    EXPECT_TRUE(first.contains("multipart/form-data"));
    EXPECT_TRUE(first.contains("name=\"EQSL_USER\"\r\n\r\nDL7TEV\r\n"));
    EXPECT_TRUE(first.contains("name=\"EQSL_PSWD\"\r\n\r\ns3cret!pw\r\n"));
    EXPECT_TRUE(first.contains("name=\"Filename\"; filename=\"qso.adi\""));
    EXPECT_TRUE(first.contains("<ProgramID:6>TevLog <PROGRAMVERSION:4>2.10 <EOH> <CALL:6>DL1ABC <QSO_DATE:8>20261128 "
                               "<TIME_ON:4>0004 <TIME_OFF:4>0004 <MODE:2>CW <BAND:3>40M <FREQ:7>7.02510 <RST_SENT:3>599 "
                               "<RST_RCVD:3>599 <COMMENT:11>tnx fer QSO <EOR>"))
        << first.toStdString();
    EXPECT_TRUE(page.requests[1].contains("<CALL:4>K1AB"));
    EXPECT_EQ(l.window->list()->toPlainText(), u"12    DL1ABC      40  00:04  0\n13    K1AB        40  00:06  0");

    // Another service: the QSOs wait in their keys.
    l.folder.profile().write(u"ONLINELOGGING", u"SERVICE", u"NONE");
    l.handOver(1, qso("14", "OK1XY", "00:07"));
    l.window->EQSLSenden();
    EXPECT_NE(l.key(1), u"");
    EXPECT_EQ(page.requests.size(), 2u);
    l.folder.profile().write(u"ONLINELOGGING", u"SERVICE", u"EQSL");

    // A line whose columns do not line up is never sent.
    l.folder.profile().write(u"ONLINELOGGING", u"EQSL1", u"garbage");
    l.folder.profile().write(u"ONLINELOGGING", u"EQSL2", u"more garbage");
    l.window->EQSLSenden();
    EXPECT_EQ(page.requests.size(), 2u);
    EXPECT_TRUE(l.window->list()->toPlainText().contains(u" 7 not readable, kept in "));

    // A server that never answers: its code in time, the timers going on meanwhile; kept for a retry.
    page.stall = true;
    l.handOver(1, qso("15", "SP2AAA", "00:08"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(100);
    l.window->EQSLSenden();
    ASSERT_TRUE(l.sent());
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(l.window->list()->toPlainText().endsWith(u"SP2AAA      40  00:08  4"));
    const QByteArray waiting = testing_support::fileBytes(l.window->retryFile());
    EXPECT_TRUE(waiting.contains("SP2AAA"));
    EXPECT_FALSE(waiting.contains("s3cret"));
    EXPECT_FALSE(l.window->list()->toPlainText().contains(u"s3cret"));

    // The retry, once the server answers again: sent, and the file emptied.
    page.stall = false;
    l.window->setRetryInterval(0);
    l.window->EQSLSenden();
    ASSERT_TRUE(l.sent());
    EXPECT_TRUE(page.requests.back().contains("<CALL:6>SP2AAA"));
    // Only the line that cannot be read is left there, for the operator.
    EXPECT_FALSE(testing_support::fileBytes(l.window->retryFile()).contains("SP2AAA"));
    EXPECT_TRUE(testing_support::fileBytes(l.window->retryFile()).contains("more garbage"));

    l.window->close();
    EXPECT_EQ(l.folder.profile().read(u"ONLINELOGGING", u"WINDOWON", u""), u"0");

    // A station that does not trust our authority: the server is refused, nothing sent.
    qunsetenv("TEVLOG_EQSL_CA");
    Logger other;
    const std::size_t before = page.requests.size();
    other.handOver(1, qso("16", "HA5X", "00:09"));
    other.window->EQSLSenden();
    ASSERT_TRUE(other.sent());
    EXPECT_EQ(page.requests.size(), before);
    EXPECT_TRUE(other.window->list()->toPlainText().endsWith(u"HA5X        40  00:09  5"));
    other.window->close();
}

// The host writes its two halves in place, fixed columns and all (here
// hostsim, another process): most QSOs have no IOTA, so the first half ends
// in blanks and the second may begin with them. Every such QSO is read
// whole and uploaded; a failed one is tried again a minute after it failed,
// not at the next tick.
TEST(OnlineLogger, HalvesWithBlanksAtTheirEndsAreReadWhole)
{
    Service service;
    ASSERT_TRUE(service.ca.made) << "openssl (scripts/install-deps installs it)";
    UploadPage &page = service.page;
    Logger l;
    ASSERT_NE(l.window, nullptr);
    const QString line = logLine({{F::QsoNumber, "7"}, {F::Callsign, "OH2BH"}, {F::Date, "28.11.2026"},
                                  {F::Time, "00:11"}, {F::Band, "20"}, {F::RstReceived, "599"}, {F::RstSent, "599"},
                                  {F::Mode, "CW"}, {F::Frequency, "14025.50"}});
    ASSERT_EQ(line[145], u' ');   // no IOTA: the first half ends in a blank
    ASSERT_EQ(line[0], u' ');
    const QString ini = l.folder.file(QStringLiteral("TEVLOG.INI"));
    for (const auto &[key, half] : {std::pair{"EQSL1", line.left(146)}, std::pair{"EQSL2", line.mid(146)}}) {
        ProgramRun host(QStringLiteral("hostsim"), {QStringLiteral("ini"), ini, QStringLiteral("ONLINELOGGING"), QLatin1String(key), half});
        ASSERT_TRUE(host.waitForExit(5000));
    }
    ASSERT_TRUE(waitUntil([&] { return !l.key(2).isEmpty(); }, 3000));
    l.window->EQSLSenden();
    ASSERT_TRUE(l.sent());
    ASSERT_EQ(page.requests.size(), 1u) << l.window->list()->toPlainText().toStdString();
    EXPECT_TRUE(page.requests[0].contains("<CALL:5>OH2BH <QSO_DATE:8>20261128 <TIME_ON:4>0011")) << page.requests[0].toStdString();
    EXPECT_EQ(l.window->list()->toPlainText(), u"7     OH2BH       20  00:11  0");
    EXPECT_FALSE(QFile::exists(l.window->retryFile()));

    // A failed upload waits the retry interval from its failure.
    page.stall = true;
    for (const auto &[key, half] : {std::pair{"EQSL1", line.left(146)}, std::pair{"EQSL2", line.mid(146)}}) {
        ProgramRun host(QStringLiteral("hostsim"), {QStringLiteral("ini"), ini, QStringLiteral("ONLINELOGGING"), QLatin1String(key), half});
        ASSERT_TRUE(host.waitForExit(5000));
    }
    ASSERT_TRUE(waitUntil([&] { return !l.key(2).isEmpty(); }, 3000));
    l.window->setRetryInterval(300);
    QTest::qWait(400);   // the window has been open longer than the interval
    l.window->EQSLSenden();
    ASSERT_TRUE(l.sent());
    ASSERT_EQ(page.requests.size(), 2u);
    page.stall = false;
    l.window->EQSLSenden();   // the next tick: too early for the retry
    EXPECT_EQ(page.requests.size(), 2u);
    EXPECT_TRUE(testing_support::fileBytes(l.window->retryFile()).contains("OH2BH"));
    l.window->close();
}

TEST(OnlineLogger, TheServicesAnswersAndItsAddress)
{
    struct Case {
        const char *page;
        int result;
    };
    const Case cases[] = {
        {"Result: 1 out of 1 records added<BR>", EqslUpload::Uploaded},
        {"Result: 0 out of 1 records added<BR>Warning: Y=2026 M=11 D=28 DL1ABC Bad record: Duplicate<BR>", EqslUpload::Duplicate},
        {"Error: No match on eQSL_User/eQSL_Pswd for date 20261128<BR>", EqslUpload::LoginRefused},
        {"Result: 0 out of 1 records added<BR>Error: bad date<BR>", EqslUpload::Rejected},
        {"<HTML>Welcome</HTML>", EqslUpload::NetworkError},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EqslUpload::readAnswer(c.page), c.result) << c.page;
    qputenv("TEVLOG_EQSL_URL", "http://127.0.0.1:1/ImportADIF.cfm");
    EXPECT_TRUE(EqslUpload::endpoint().isEmpty());   // the login goes over TLS or not at all
    qunsetenv("TEVLOG_EQSL_URL");
    EXPECT_EQ(EqslUpload::endpoint().toString(), u"https://www.eqsl.cc/qslcard/ImportADIF.cfm");
}

} // namespace
