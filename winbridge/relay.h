#pragma once
// BridgeRelay — the Linux half of the bridge to the host under Wine. It
// listens on loopback for tevbridge.exe, which proves itself with the
// session's token (kept in a file only the user can read). While the bridge
// is up it
// - tells tevbridge.exe which companion windows (org.tevlog.w.<Title>) exist,
//   so their mirrors come and go with them, and posts to the companion what
//   the host posts to a mirror;
// - owns the host's window "TevLog" on the bus and hands what the companions
//   post there (activation, keys) to tevbridge.exe for the real host window
//   named by SETUP/MAIN-HWND;
// - serves org.tevlog.bridge, which answers the companions' host watch
//   (HostAlive) by asking the Wine side about the host's window handle.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QTcpServer;
class QTcpSocket;

namespace tev {
class Profile;
namespace platform {
class MessageWindow;
}
} // namespace tev

namespace tev::bridge {

class FrameBuffer;

// The bus object org.tevlog.bridge: the companions' questions to the bridge.
class BridgeService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tevlog.Bridge")
public:
    using QObject::QObject;
    std::function<void(quint64 handle, const QDBusMessage &call)> hostAlive;

public Q_SLOTS:
    // Answered later, once the Wine side has looked.
    bool HostAlive(qulonglong handle);
};

class BridgeRelay final : public QObject {
    Q_OBJECT
public:
    BridgeRelay(const Profile &profile, QString sessionFile, QObject *parent = nullptr);
    ~BridgeRelay() override;

    // Listens on 127.0.0.1 (port 0: any free one) and writes the session
    // file "PORT TOKEN"; false with the reason when either fails.
    bool listen(quint16 port, QString *why);
    quint16 port() const;
    bool bridgeUp() const { return m_peer != nullptr; }
    const QString &sessionFile() const { return m_sessionFile; }

    // How long a connection may take to show the token, and how many may wait.
    static constexpr int kTokenWaitMs = 2000;
    static constexpr int kMaxWaiting = 8;
    // How long a host question waits for the Wine side.
    static constexpr int kAnswerWaitMs = 800;

Q_SIGNALS:
    void bridgeChanged(bool up);

private Q_SLOTS:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    void accept();
    void readWaiting(QTcpSocket *socket);
    void attach(QTcpSocket *socket);
    void detach();
    void readPeer();
    bool handleFrame(const QByteArray &frame);
    void send(const QByteArray &frame);
    void mirror(const QString &title, bool exists);
    void answer(quint32 id, bool alive);
    void askHost(quint64 handle, const QDBusMessage &call);
    // An error answer to a companion's question: no verdict, it asks again.
    void noVerdict(const QDBusMessage &call, const QString &why);

    const Profile &m_profile;
    QString m_sessionFile;
    QByteArray m_token;
    QTcpServer *m_server = nullptr;
    std::map<QTcpSocket *, std::unique_ptr<FrameBuffer>> m_waiting;
    QTcpSocket *m_peer = nullptr;
    std::unique_ptr<FrameBuffer> m_peerFrames;
    std::unique_ptr<platform::MessageWindow> m_hostWindow;
    BridgeService m_service;
    QString m_serviceConnection;
    std::set<QString> m_mirrored;
    std::map<quint32, QDBusMessage> m_questions;
    quint32 m_messagesHandled = 0;   // the connection's 'M' frames, for 'A'

    quint32 m_nextQuestion = 1;
};


} // namespace tev::bridge
