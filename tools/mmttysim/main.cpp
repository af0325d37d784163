// mmttysim: a stand-in for MMTTY in remote mode, on the window-message bus.
// Started as MMTTY is ("-r -d -Z -h<handle in hex>", "-a" instead of "-d"
// when not docked), it announces its own window to the handle it was given
// and then speaks MMTTY's remote messages (all in one registered message,
// "MMTTY", the command in wParam):
//   to it    0 client handle, 1 handle request, 2 exit, 3 PTT (2 transmit,
//            1 receive when the text has gone, 0 receive now), 4 a character,
//            5 window place (top<<16|left), 6 window size (height<<16|width),
//            12 HAM tones, 16 show (1) or hide (0);
//   from it  0x8000 its handle, 0x8003 a received character, 0x8004 PTT (1/0).
// What it transmits goes out at --cps characters a second (MMTTYSIM_CPS),
// comes back as received text, and goes on the "air": every mmttysim with the
// same MMTTYSIM_AIR port on this machine hears it, so two terminals can hold
// a QSO. Report lines go to standard output and, when MMTTYSIM_LOG names a
// file, to its end: "announce", "ptt 1", "ptt 0", "sent <hex>", "pos X Y",
// "size W H", "show 0|1", "ham", "exit".
// Standard input takes "air TEXT" (a station is heard sending TEXT), "send
// TEXT" (TEXT goes out on the shared air, as from another station's MMTTY),
// "noise" (random characters, again to stop) and "quit".
#include "common/platform/windowbus.h"
#include "tools/common/cli.h"
#include "tools/common/stdinlines.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace {

enum : quint64 { kHandle = 0, kReqHandle = 1, kExit = 2, kPtt = 3, kChar = 4, kPos = 5, kSize = 6, kHam = 12, kShow = 16 };
enum : quint64 { kMyHandle = 0x8000, kRxChar = 0x8003, kPttEvent = 0x8004 };

QString logFile;

void report(const QString &line)
{
    say(line);
    if (logFile.isEmpty())
        return;
    QFile f(logFile);
    if (f.open(QIODevice::Append))
        f.write(line.toLatin1() + '\n');
}

// The shared air: the first stand-in on the port keeps it and passes every
// piece to all others; the others connect to it.
class Air final : public QObject {
public:
    std::function<void(const QByteArray &)> heard;

    void join(quint16 port)
    {
        if (port == 0)
            return;
        if (m_server.listen(QHostAddress::LocalHost, port)) {
            connect(&m_server, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                    m_peers.append(peer);
                    connect(peer, &QTcpSocket::readyRead, this, [this, peer] {
                        const QByteArray bytes = peer->readAll();
                        relay(bytes, peer);
                        if (heard)
                            heard(bytes);
                    });
                    connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                        m_peers.removeAll(peer);
                        peer->deleteLater();
                    });
                }
            });
            return;
        }
        auto *hub = new QTcpSocket(this);
        m_peers.append(hub);
        connect(hub, &QTcpSocket::readyRead, this, [this, hub] {
            if (heard)
                heard(hub->readAll());
        });
        hub->connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray &bytes) { relay(bytes, nullptr); }

private:
    void relay(const QByteArray &bytes, QTcpSocket *from)
    {
        for (QTcpSocket *p : m_peers)
            if (p != from)
                p->write(bytes);
    }
    QTcpServer m_server;
    QList<QTcpSocket *> m_peers;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    logFile = qEnvironmentVariable("MMTTYSIM_LOG");
    quint32 client = 0;
    bool docked = false;
    for (const QString &a : args.mid(1)) {
        if (a.startsWith(u"-h"))
            client = a.mid(2).toUInt(nullptr, 16);
        else if (a == u"-d")
            docked = true;
    }
    const quint32 message = tev::platform::registeredMessage(u"MMTTY");
    tev::platform::MessageWindow window(QStringLiteral("MMTTY %1").arg(::getpid()));
    if (client == 0 || !window.open()) {
        std::fprintf(stderr, "mmttysim: needs -h<handle> and a session bus\n");
        return 1;
    }
    QPlainTextEdit screen;
    screen.setWindowTitle(QStringLiteral("MMTTY (simulated)"));
    screen.setReadOnly(true);
    screen.resize(400, 150);
    if (!docked)
        screen.show();

    auto toClient = [&](quint64 w, qint64 l) { tev::platform::postToHandle(client, message, w, l); };
    bool transmitting = false, receiveWhenSent = false;
    QByteArray queue;
    auto setPtt = [&](bool on) {
        if (on == transmitting)
            return;
        transmitting = on;
        toClient(kPttEvent, on ? 1 : 0);
        report(QStringLiteral("ptt %1").arg(on ? 1 : 0));
    };

    Air air;
    air.heard = [&](const QByteArray &bytes) {
        if (transmitting)
            return;   // a transmitter hears nothing
        for (char c : bytes)
            toClient(kRxChar, quint8(c));
        screen.insertPlainText(QString::fromLatin1(bytes));
    };
    air.join(quint16(qEnvironmentVariableIntValue("MMTTYSIM_AIR")));

    const int cps = std::max(1, argument(args, "--cps", qEnvironmentVariable("MMTTYSIM_CPS", QStringLiteral("30"))).toInt());
    QTimer keyer;
    keyer.setInterval(1000 / cps);
    QObject::connect(&keyer, &QTimer::timeout, [&] {
        if (!transmitting)
            return;
        if (queue.isEmpty()) {
            if (receiveWhenSent) {
                receiveWhenSent = false;
                setPtt(false);
            }
            return;
        }
        const char c = queue.front();
        queue.remove(0, 1);
        air.send(QByteArray(1, c));
        toClient(kRxChar, quint8(c));   // MMTTY shows what it sends
        screen.insertPlainText(QString(QLatin1Char(c)));
        report(QStringLiteral("sent %1").arg(quint8(c), 2, 16, QChar(u'0')));
    });
    keyer.start();

    QObject::connect(&window, &tev::platform::MessageWindow::messageReceived, [&](quint32 msg, quint64 w, qint64 l) {
        if (msg != message)
            return;
        switch (w) {
        case kHandle: client = quint32(l); break;
        case kReqHandle: toClient(kMyHandle, window.handle()); break;
        case kExit:
            report(QStringLiteral("exit"));
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            break;
        case kPtt:
            if (l == 2) {
                receiveWhenSent = false;
                setPtt(true);
            } else if (l == 1) {
                receiveWhenSent = true;
            } else {
                queue.clear();
                receiveWhenSent = false;
                setPtt(false);
            }
            break;
        case kChar: queue.append(char(l & 0xFF)); break;
        case kPos: {
            const qint16 top = qint16((l >> 16) & 0xFFFF), left = qint16(l & 0xFFFF);
            screen.move(left, top);
            report(QStringLiteral("pos %1 %2").arg(left).arg(top));
            break;
        }
        case kSize: {
            const int height = int((l >> 16) & 0xFFFF), width = int(l & 0xFFFF);
            screen.resize(width, height);
            report(QStringLiteral("size %1 %2").arg(width).arg(height));
            break;
        }
        case kHam: report(QStringLiteral("ham")); break;
        case kShow:
            screen.setVisible(l != 0);
            report(QStringLiteral("show %1").arg(l != 0 ? 1 : 0));
            break;
        default: break;
        }
    });
    toClient(kMyHandle, window.handle());
    report(QStringLiteral("announce %1").arg(window.handle(), 0, 16));

    QTimer noise;
    noise.setInterval(150);
    QObject::connect(&noise, &QTimer::timeout, [&] {
        if (!transmitting)
            toClient(kRxChar, QRandomGenerator::global()->bounded(256));
    });
    StdinLines control([&](const QString &line) {
        if (line.startsWith(u"air ")) {
            air.heard(line.mid(4).toLatin1() + '\r');
        } else if (line.startsWith(u"send ")) {
            air.send(line.mid(5).toLatin1() + '\r');
        } else if (line.trimmed() == u"noise") {
            noise.isActive() ? noise.stop() : noise.start();
        } else if (line.trimmed() == u"quit") {
            QCoreApplication::quit();
        }
    });
    return QApplication::exec();
}
