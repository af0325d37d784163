#pragma once
// MmttyModem — MMTTY, the RTTY program, driven through its registered window
// message: started once per process with the receiving window's handle
// (DummyFormMMTTY, DummyFormMMTTY2 for the second radio), it announces its
// own handle, sends received characters and PTT changes, and takes
// characters, transmit/receive switches, the docking place and show/hide.
// Kept for the life of the process: a later terminal opening uses the MMTTY
// already running. The hidden window's supervision ends the program once
// MMTTY was told to close or the host is gone.
#include "sidecar/digital/link/digimodem.h"

#include <QProcess>
#include <QTimer>

#include <functional>
#include <memory>

namespace tev {

class Profile;
namespace platform {
class MessageWindow;
}

class MmttyModem final : public DigiModem {
    Q_OBJECT
public:
    MmttyModem(const Profile &profile, bool secondRadio, QObject *parent = nullptr);
    ~MmttyModem() override;

    bool open() override;    // MMTTY_Initialisierung, the first time; later ones select it again
    void close() override;   // message 2: MMTTY closes, MMTTY/ON "0", no longer selected
    bool isOpen() const override { return m_selected; }
    bool transmitting() const override { return m_transmitting || macroPending(); }
    void transmitOn() override;
    void receive() override;
    void sendTyped(QChar c) override;
    void sendMacro(const QString &text) override;
    QString modeText() const override { return QStringLiteral("RTTY"); }

    void SendenAnMMTTY(quint32 wParam, qint64 lParam);
    // Plug-in only: MMTTY's window shown or hidden, placed over the given screen rectangle.
    void show(bool visible);
    void dock(int left, int top, int width, int height);
    bool plugIn() const { return m_plugIn; }
    bool found() const { return m_wnd != 0; }
    quint32 receivingHandle() const;

    // Close_All_Windows, called by the supervision.
    std::function<void()> closeAll;

Q_SIGNALS:
    void mmttyFound();

private:
    void MMTTY_Message(quint32 msg, quint64 wParam, qint64 lParam);
    void MMTTY_PTT(int state);
    bool startedByUs(quint32 pid) const;
    void startProgram();
    void lookForWindow();
    void supervise();

    const Profile &m_profile;
    const bool m_secondRadio;
    std::unique_ptr<platform::MessageWindow> m_window;
    QProcess m_process;
    QTimer m_startup, m_supervision;
    quint32 m_message = 0;   // MMTTY_Msg
    quint32 m_wnd = 0;       // MMTTY_Wnd
    int m_tries = 0, m_ticks = 0;
    bool m_plugIn = true;
    bool m_selected = false;
    bool m_transmitting = false;
};

} // namespace tev
