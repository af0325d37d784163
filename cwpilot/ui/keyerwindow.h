#pragma once
// KeyerWindow (DummyForm; Dummy2Form for the second radio) — Responsibilities:
// the keyer program's hidden window: the start (settings, the port of one of
// the three modes, READY), the host's messages 2024-2046, the paddle and
// footswitch timers, the WinKeyer status timer, the host watch and the close
// path that drops CW and PTT and writes READY "0".
// Other programs key through it as through cwdaemon when CWDAEMON says so.
// Collaborations: the window bus; TVicLPT (parallel port), SerialLine (plain
// lines or a WinKeyer), CwSender on a KeyClock; the WinKeyer protocol; the
// cwdaemon server; the setup window WinKeyForm; TEVLOG.INI sections CW-PTT,
// WINKEY and CWDAEMON.
#include "common/messagebox.h"
#include "common/platform/windowbus.h"
#include "cwpilot/keying/winkeyer.h"
#include "cwpilot/lines/cwdaemonserver.h"
#include "cwpilot/lines/cwsender.h"
#include "cwpilot/lines/parallelport.h"
#include "cwpilot/lines/serialline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>

namespace tev {

class Profile;
class ProgramFolders;

// What the keyer keys with; tests give fakes.
struct KeyerParts {
    std::function<std::unique_ptr<SerialLine>()> serialLine;
    std::function<std::unique_ptr<TVicLPT>()> parallelPort;
    std::unique_ptr<keying::KeyClock> clock;
    keying::MessageKeyer::MakeClock messageClock;   // for messages keyed for other programs
    // Parts of the machine: Qt SerialPort, ppdev, the monotonic clock.
    static KeyerParts machine(const Profile &profile);
};

class KeyerWindow final : public QObject {
    Q_OBJECT
public:
    enum class Mode { None, Parallel, SerialLines, WinKeyer };

    KeyerWindow(const ProgramFolders &folders, const Profile &profile, KeyerParts parts);
    ~KeyerWindow() override;

    // Main and Programm_Parameter_Laden: false when the program ends at once.
    bool start();
    // DummyForm_entladen: CW and PTT off, the port closed, READY "0"; ended() follows.
    void unload();

    void TevLog_Message_erkennen(quint32 msg, quint64 wParam, qint64 lParam);
    void Timer1_Timer();
    void LPTReadPin_12_13();
    void LPTReadPin_15();
    void WinKeyTimer_Timer();

    QString title() const { return m_bus.title(); }
    Mode mode() const { return m_mode; }
    bool lptOk() const { return m_lptOk; }
    TVicLPT *parallelPort() const { return m_lpt.get(); }
    SerialLine *serialLine() const { return m_serial.get(); }
    QWidget *setupWindow() const { return m_setup; }
    QTimer &timer(int n);   // 1 supervision, 2 paddle, 3 footswitch, 4 WinKeyer

    // The WinKeyer's commands: those that act at once are written at once,
    // text and buffered commands as the keyer's flow control lets them.
    void sendToKeyer(const std::vector<QByteArray> &commands);
    int potBase() const { return m_answers.potBase(); }

    // The cwdaemon server follows CWDAEMON (ENABLED, ADDRESS, PORT) now.
    void updateCwDaemon();
    CwDaemonServer *cwDaemon() const { return m_cwDaemon.get(); }

Q_SIGNALS:
    void ended();

private:
    bool openLines();
    PortSettings lineSettings() const;
    // A keyer port that went away (unplugged) is opened again at each
    // supervision tick until it is back; READY "0" meanwhile.
    void superviseLine();
    bool startWinKeyer();
    void sendSettings();
    void keyerSilent();   // one box, READY follows the keyer's next answer
    void LPT_Initialisieren();
    void Daten_Vom_WinKeyer_auslesen();
    void writeKeyer(const QByteArray &command);
    void askKeyer(const QByteArray &request);   // a request the keyer must answer
    // The outbox's next piece when it may go; the timer comes back for the rest.
    void pumpOutbox();
    keying::CwTiming CW_Timing_Load() const;
    void sendCharacter(quint64 code, const keying::CwSender::Key &key);
    void setReady(bool ready);
    void toggleSetupWindow();
    // The lines, one change at a time: messages for other programs key them from their own thread.
    void setPin(int pin, bool high);
    bool setDtr(bool on);
    bool setRts(bool on);
    // Plain lines: CW and PTT off; false, with a box, when the port cannot switch them.
    bool plainLinesOff();

    const ProgramFolders &m_folders;
    const Profile &m_profile;
    KeyerParts m_parts;
    platform::MessageWindow m_bus;
    bool m_second;
    Mode m_mode = Mode::None;
    QString m_keyingPort;
    int m_lptNumber = 0;
    std::unique_ptr<TVicLPT> m_lpt;
    std::unique_ptr<SerialLine> m_serial;
    std::unique_ptr<keying::CwSender> m_sender;
    bool m_lptOk = false, m_keyerStarted = false, m_lastWasDash = false, m_footswitchDown = false;
    bool m_unloaded = false;
    QTimer m_timer1, m_timer2, m_timer3, m_winKeyTimer;
    static constexpr int kHostWatchMs = 500;   // Timer1 after its first tick
    QTimer m_idle;   // no character for a moment: normal priority again
    int m_pollCounter = 100, m_startCounter = 0;
    keying::winkey::Answers m_answers;
    keying::winkey::Outbox m_outbox;
    QTimer m_outboxTimer;      // reads the keyer and sends the outbox's next piece
    QElapsedTimer m_sinceStart;   // the outbox's clock
    QElapsedTimer m_heldFor;      // how long XOFF has held the outbox
    QElapsedTimer m_unanswered;   // running while a request to the WinKeyer waits for its answer
    bool m_silent = false;        // the WinKeyer stopped answering: host open is asked again
    bool m_lineLost = false;      // the keyer's port went away
    bool m_plainLinesOk = false;  // the plain port switches DTR and RTS
    ConditionBox m_linesBox;
    ConditionBox m_silentBox;
    QPointer<QWidget> m_setup;
    std::mutex m_lineMutex;
    std::unique_ptr<CwDaemonServer> m_cwDaemon;
};

} // namespace tev
