/*
 * Drives one session of the digital terminal. It picks the modem from DIGIMODUL and feeds what the
 * modem receives through the received-text model and the recognizers to the view and the .rx file.
 * It also expands and sends macros, runs Auto CQ, and trades values with the host through profile
 * keys. AddChar splits each received signal into pieces for addReceived, and showDetected and
 * writeDigi pass results on to the host. openModem starts the poll timer that calls the modem's
 * poll, and close stops it; each halfSecond call advances Auto CQ and, on every second call, the
 * one-second routine.
 */
#include "sidecar/digital/session/digitalsession.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/keys/tevdigi.h"
#include "common/keys/trx.h"
#include "common/language.h"
#include "common/logfile.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/utilities.h"
#include "sidecar/digital/detection.h"
#include "sidecar/digital/link/fldigimodem.h"
#include "sidecar/digital/link/mmttymodem.h"
#include "sidecar/digital/link/mmvarimodem.h"
#include "sidecar/digital/link/ptcmodem.h"
#include "sidecar/digital/mmtty.h"
#include "sidecar/digital/qtc.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/station/station.h"

#include <QDate>
#include <QFile>

namespace tev {

namespace {

const QString &kIni = digital::kTevdigiIni;
const QString kFKeys = QStringLiteral("FKeys.ini");
// Of a received piece, this much at its end goes to the recognisers a
// character at a time (a PTC-II block, fldigi's poll: all of it).
constexpr qsizetype kCharByCharTail = 256;

Where here() { return Where::form(QStringLiteral("Tevdigi")); }

// The view's changes of one piece, ended however the piece is left.
class Piece {
public:
    // Begins the view's piece at once. end() clears the pointer first, so endPiece runs only once,
    // whether end is called directly, by the destructor, or both.
    explicit Piece(ReceivedView *view) : m_view(view)
    {
        if (m_view)
            m_view->beginPiece();
    }
    Piece(const Piece &) = delete;
    Piece &operator=(const Piece &) = delete;
    ~Piece() { end(); }
    void end()
    {
        if (auto *v = std::exchange(m_view, nullptr))
            v->endPiece();
    }

private:
    ReceivedView *m_view;
};

} // namespace

DigitalSession::DigitalSession(Station &station, std::function<MmttyModem *()> sharedMmtty, QObject *parent)
    : QObject(parent), m_station(station)
{
    const Profile &p = m_station.profile;
    // Values 0 to 3 pick MMTTY, MMVARI, the PTC-II or fldigi. Any other value leaves the session
    // without a modem, and every modem call below is then skipped. MMTTY comes from sharedMmtty
    // and is not owned; the others are owned through m_ownModem.
    m_modemKind = p.read(keys::tevdigi::DIGIMODUL).toInt();
    if (m_modemKind == 0) {
        m_mmtty = sharedMmtty();
        m_modem = m_mmtty;
    } else if (m_modemKind == 1) {
        auto mmvari = std::make_unique<MmvariModem>(p);
        m_mmvari = mmvari.get();
        m_ownModem = std::move(mmvari);
    } else if (m_modemKind == 2) {
        auto ptc = std::make_unique<PtcModem>(p);
        m_ptc = ptc.get();
        m_ownModem = std::move(ptc);
    } else if (m_modemKind == 3) {
        m_ownModem = std::make_unique<FldigiModem>(p);
    }
    if (m_ownModem)
        m_modem = m_ownModem.get();
    if (m_modem) {
        connect(m_modem, &DigiModem::received, this, [this](const QString &t, bool block) { AddChar(t, block); });
        connect(m_modem, &DigiModem::pttChanged, this, &DigitalSession::ExternesModem_PTT);
    }
    m_saveText = p.read(keys::tevdigi::SAVERECEIVEDTEXT).toInt() > 0;
    setUpDetection();
    // Auto CQ is off at every opening, its pause read.
    m_autoCqClock.switchOff(autoCqSeconds());
    m_context.year = QDate::currentDate().year();
    // There are 75 ms between polls; openModem slows this to 170 ms for a PTC-II that opened.
    m_poll.setInterval(75);
    connect(&m_poll, &QTimer::timeout, this, &DigitalSession::FensterPos_Timer);
}

DigitalSession::~DigitalSession()
{
    // A modem going away says nothing more to a session that goes too (MMTTY's stays with the program).
    if (m_modem)
        m_modem->disconnect(this);
}

bool DigitalSession::openModem()
{
    // The poll timer starts even when the modem fails to open or there is none, so polled is still
    // emitted.
    bool open = false;
    if (m_modem)
        open = m_modem->open();
    if (m_ptc && open)
        m_poll.setInterval(170);
    m_poll.start();
    return open;
}

void DigitalSession::close()
{
    m_poll.stop();
    // The line begun is written too: nothing received is lost.
    if (const QString rest = m_received.takeUnsavedLine(); !rest.isEmpty() && m_saveText)
        saveLine(rest);
    if (m_modem)
        m_modem->close();
}

// What the recognisers ask of the station: worked status and multipliers,
// QTC counts, the host's DATAFROMLOG, the state lists.
void DigitalSession::setUpDetection()
{
    const Profile &p = m_station.profile;
    m_context.callTakeOver = p.read(keys::tevdigi::CALLTAKEOVER).toInt() > 0;
    m_context.masterCallCheck = p.read(keys::tevdigi::MASTERCALLCHECK).toInt() > 0;
    m_context.autoReport = p.read(keys::tevdigi::AUTOREPORTDETECTION).toInt() > 0;
    // Loads the call files first, then takes the worked status on the host's last band. Only
    // statuses 1 and 2 are also checked for a needed multiplier.
    m_context.judge = [this](const QString &call) {
        Call_Files_Load(m_station);
        const QString &band = m_station.host.lastBand;
        digital::CallVerdict v{Call_Worked_Status(m_station, call, band), false};
        if (v.status == 1 || v.status == 2) {
            try {
                v.multiplier = neededMultipliers(multiplierContext(m_station),
                                                 SpotValues::of(call, band, RufzeichenAuswerten(m_station, call)))
                                   .any();
            } catch (const AppError &) {
                // A multiplier file the host has not written yet: the call keeps its worked colour.
            }
        }
        return v;
    };
    m_context.qtcCount = [this](const QString &call) {
        // Gives 0 when the log name is no bare file name. Otherwise it gives the call's count from
        // the CALL section of <log>_qtc.ini in the log folder, with 0 when the call is absent.
        const QString file = digital::qtcCountFile(m_station.host.logFile);
        if (file.isEmpty())
            return 0;
        return Profile::readPath(resolvePath(m_station.folders.LogPath + file), u"CALL", call, u"0").trimmed().toInt();
    };
    m_context.fromLog = [this](const QString &key) { return m_station.profile.readFile(kIni, u"DATAFROMLOG", key, u""); };
    m_context.stateList = [this](const QString &file, const QString &country, const QString &word) {
        return m_station.profile.readFile(file, country, word, u"UNKNOWN");
    };
}

void DigitalSession::writeDigi(QStringView key, const QString &value)
{
    m_station.profile.writeFile(kIni, u"DATAFROMDIGI", key, value);
}

const digital::DetectionContext &DigitalSession::detectionContext()
{
    // The context is refreshed from the host and the settings on each call, so the recognizers see
    // the current entry; the reference returned is the session's own member.
    const HostState &h = m_station.host;
    m_context.ownCall = m_station.settings.callsign.toUpper();
    m_context.rxCall = h.rxCall;
    m_context.contest = h.contestMode;
    m_context.ex = h.ex;
    m_context.dxccSum = h.dxccSum;
    m_context.actualUtc = h.actualUtc;
    return m_context;
}

void DigitalSession::showDetected(const digital::Detected &found)
{
    // Rewrites go to the view first; after any rewrite, the next text starts in the base style.
    if (m_view)
        for (const digital::TailRewrite &r : found.rewrites)
            m_view->rewriteTail(r);
    if (!found.rewrites.empty())
        m_style = digital::RxStyle::Base;
    // Each key and value goes to DATAFROMDIGI in tevdigi.ini, in the order the recognizers gave
    // them.
    for (const auto &[key, value] : found.toHost)
        writeDigi(key, value);
    if (found.autoCqOff)
        autoCqOff();
    if (!found.detectedCall.isEmpty())
        m_lastDetectedCall = found.detectedCall;
    if (!found.message.isEmpty())
        Message_Box(Language_Text(m_station.profile, u"TEXT", u"503", found.message), QStringLiteral("State/Province Detection"));
}

void DigitalSession::setHeldSettings(bool callTakeOver, bool masterCallCheck, bool autoReport, bool saveText)
{
    m_context.callTakeOver = callTakeOver;
    m_context.masterCallCheck = masterCallCheck;
    m_context.autoReport = autoReport;
    m_saveText = saveText;
}

void DigitalSession::modemSettingsChanged(const QString &pttPort)
{
    // MMVARI takes the new sound settings and the PTC-II is opened again; MMTTY and fldigi are
    // left as they are.
    if (m_mmvari)
        m_mmvari->soundSettings(pttPort);
    else if (m_ptc)
        m_ptc->open();
}

void DigitalSession::AddChar(const QString &piece, bool block)
{
    const QString text = digital::ReceivedText::lineEnds(piece);
    // The recognisers look at the end of the text: of a huge piece (noise,
    // a stalled read) only its last part goes a character at a time, the
    // rest at once, or the window would stall on it.
    qsizetype i = std::max<qsizetype>(0, text.size() - kCharByCharTail);
    // Example: 300 characters give i = 44, so the first 44 go in at once and the last 256 one by
    // one. If character 44 is the LF of a CR LF, i becomes 45 and the pair stays in the first
    // part.
    if (i > 0 && text[i] == u'\n')
        ++i;   // never between CR and LF
    if (i > 0)
        addReceived(text.first(i), false);
    while (i < text.size()) {
        // A CR LF pair is one piece, so the word end sees it whole. Only the last piece of a block
        // carries the block flag, which resets the word mark.
        const qsizetype n = QStringView(text).sliced(i).startsWith(u"\r\n") ? 2 : 1;
        addReceived(text.sliced(i, n), block && i + n == text.size());
        i += n;
    }
}

void DigitalSession::addReceived(const QString &text, bool block)
{
    guarded(ErrorStyle::Short, u"AddChar", here(), [&] {
        // The recognisers rest while we transmit, at the text's start and during QTC reception.
        auto detecting = [&] { return !m_transmitting && !m_qtcReceiveMode && m_received.text().size() > 20; };
        // One piece for the view: it lays its text out once, after the
        // recognisers' rewrites and the insertion.
        Piece piece(m_view);
        // detecting is checked before and again after the insertion, so the piece that takes the
        // text past 20 characters runs only the recognizers that follow it.
        if (detecting())
            showDetected(m_recognisers.before(m_received, text, detectionContext()));
        // m_transmitting decides the echo, and that no cut happens while sending.
        const digital::ReceivedText::Insert in = m_received.addText(text, m_transmitting, m_saveText);
        if (block)
            m_received.setWordMark(1);
        if (in.cut) {   // the view keeps the text's last part, this piece included; styles go
            piece.end();
            m_style = digital::RxStyle::Base;
            if (m_view)
                m_view->showAll(m_received.text());
        } else if (!in.text.isEmpty()) {
            // Echo switches to the send-text style. The first non-echo text after transmitting
            // ends goes back to the base style, while non-echo text during transmission keeps
            // send-text.
            if (in.echo && m_style != digital::RxStyle::SendText)
                m_style = digital::RxStyle::SendText;
            else if (!in.echo && !m_transmitting && m_style == digital::RxStyle::SendText)
                m_style = digital::RxStyle::Base;
            if (m_view)
                m_view->append(in.text, m_style);
        }
        // Ends the view's piece before the lines are saved and the later recognizers run; the
        // destructor's second end does nothing.
        piece.end();
        for (const QString &line : in.savedLines)
            saveLine(line);
        if (!in.text.isEmpty() && detecting())
            showDetected(m_recognisers.after(m_received, in.text.size(), detectionContext()));
    });
}

void DigitalSession::clearReceived()
{
    // Sixty blanks and a CR LF make 62 characters, more than the 20 the recognizers wait for, so
    // detection goes on at once after a clear.
    m_received.clear(QString(60, u' ') + QStringLiteral("\r\n"));
    m_style = digital::RxStyle::Base;
    if (m_view)
        m_view->showAll(m_received.text());
}

void DigitalSession::saveLine(const QString &line)
{
    guarded(ErrorStyle::Short, u"EmpfangeneTextSpeichern", here(), [&] {
        const QString base = LogBase(m_station.profile.read(keys::lastsetup::LOGFILE));
        if (base.isEmpty())
            return;
        QFile f(resolvePath(m_station.folders.LogPath + base + QStringLiteral(".rx")));
        if (!f.open(QIODevice::Append))
            return;   // that line only is lost
        // Each line is prefixed with LASTSETUP/ACTUAL-UTC and ": ", ends with CR LF, and is
        // written as Latin-1.
        f.write((m_station.profile.read(keys::lastsetup::ACTUAL_UTC) + QStringLiteral(": ") + line + QStringLiteral("\r\n"))
                    .toLatin1());
    });
}

void DigitalSession::ExternesModem_PTT(bool on)
{
    // Called on the modem's pttChanged; each poll then overwrites m_transmitting from the modem's
    // own state.
    m_transmitting = on;
    if (!on)
        m_style = digital::RxStyle::Base;
    // Only with PTTWITHTRXCOM "1" is the radio keyed, through the TRX control key and radioPtt.
    if (m_station.profile.read(keys::tevdigi::PTTWITHTRXCOM) == u"1") {
        m_station.profile.write(keys::trx::TEV_TRXCONTROL_PTT, on ? u"1" : u"0");
        Q_EMIT radioPtt();
    }
}

void DigitalSession::FTaste_Senden(const QString &macro, bool show)
{
    guarded(ErrorStyle::Short, u"FTaste_Senden", here(), [&] {
        const Profile &p = m_station.profile;
        const digital::Expansion e = digital::Macro_Expand(macro, macroValues(), true);
        // Side effects are written before anything is sent. <SP> and <RUN> write the same key, so
        // a macro with both ends with SPRUNON.
        if (e.newTxTime)
            p.write(keys::temp::TXTIME, *e.newTxTime);
        if (e.wipe)
            p.write(keys::tevdigi::TO_HOST_WIPE, QStringLiteral("1"));
        if (e.save)
            p.write(keys::tevdigi::TO_HOST_SAVE, QStringLiteral("1"));
        if (e.sp)
            p.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("SPRUNOFF"));
        if (e.run)
            p.write(keys::tevdigi::TO_HOST_COMMAND, QStringLiteral("SPRUNON"));
        // The RIT is cleared later, in the one-second routine, once nothing is being transmitted.
        if (e.ritClear)
            m_ritClearPending = true;
        // An empty macro, or one of actions only, never keys the transmitter.
        if (!macro.isEmpty() && !e.text.isEmpty() && m_modem)
            m_modem->sendMacro(e.text);
        // Emitted even for an empty or action-only macro, carrying the expanded text.
        Q_EMIT macroSent(e.text, show);
    });
}

void DigitalSession::setRunMode(bool run)
{
    m_runMode = run;
    // The host is told on every call, even when the mode does not change.
    m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND, m_runMode ? QStringLiteral("SPRUNON") : QStringLiteral("SPRUNOFF"));
    Q_EMIT runModeChanged(m_runMode);
}

void DigitalSession::SP_RUN_Toggle() { setRunMode(!m_runMode); }

void DigitalSession::transmitOn()
{
    // Checked before transmitOn, while MMVARI still reports transmitting.
    if (m_mmvari && m_mmvari->transmitting())
        autoCqOff();   // MMVARI's second press: back to receive after the text
    if (m_modem)
        m_modem->transmitOn();
}

void DigitalSession::receive()
{
    if (m_modem)
        m_modem->receive();
}

void DigitalSession::stopTransmitting(bool stopsAutoCq)
{
    receive();
    // With the PTC, Esc and Page Down only stop the transmission; Auto CQ goes on.
    if (stopsAutoCq || !m_ptc)
        autoCqOff();
}

void DigitalSession::sendTyped(QChar c)
{
    // Typed characters are dropped while receiving.
    if (m_modem && m_transmitting)
        m_modem->sendTyped(c);
}

void DigitalSession::mmttyVisible(bool visible)
{
    if (m_mmtty)
        m_mmtty->show(visible);
}

void DigitalSession::autoCqOff()
{
    // Does nothing when Auto CQ is already off; otherwise it is switched off through
    // AutoCQ_Toggle.
    if (!m_autoCqClock.on())
        return;
    AutoCQ_Toggle();
    if (m_mmvari)
        m_mmvari->breakOff();
}

QString DigitalSession::fKeyMacro(const QString &key) const
{
    // As fallbacks, AUTOCQ gives the built-in AUTOCQ text and AUTOCQTIME gives 5 seconds. Any
    // other key gives empty, which FTaste_Senden never transmits.
    const QString fallback = key == u"AUTOCQ" ? QStringLiteral("AUTOCQ") : key == u"AUTOCQTIME" ? QStringLiteral("5") : QString();
    return m_station.profile.readFile(kFKeys, m_station.profile.read(keys::lastsetup::FKSECTION), key, fallback);
}

void DigitalSession::fKeyPressed(int n, bool shifted, bool stopsAutoCq)
{
    if (stopsAutoCq)
        autoCqOff();
    // n = 3 gives the key F3, or SF3 when shifted, read from the FKeys.ini section named by
    // LASTSETUP/FKSECTION.
    FTaste_Senden(fKeyMacro(QStringLiteral("%1F%2").arg(shifted ? u"S" : u"").arg(n)), true);
}

// The values of the placeholders, read now: the host's entry and the settings.
digital::MacroValues DigitalSession::macroValues() const
{
    const Profile &p = m_station.profile;
    digital::MacroValues v;
    // fromLog reads DATAFROMLOG when Macro_Expand asks, not now, and holds a reference to the
    // station's profile.
    v.fromLog = [&p](const QString &key, const QString &fallback) { return p.readFile(kIni, u"DATAFROMLOG", key, fallback); };
    v.ownCall = m_station.settings.callsign;
    v.rxCall = m_station.host.rxCall;
    v.band = p.read(keys::lastsetup::LASTBAND);
    v.actualUtc = p.read(keys::lastsetup::ACTUAL_UTC);
    v.txTime = p.read(keys::temp::TXTIME);
    v.contestMode = p.read(keys::temp::CONTESTMODE);
    v.leadingZeros = p.read(keys::setup::LEADING_ZEROS) == u"1";
    return v;
}

QString DigitalSession::fKeyPreview(int n, bool shifted) const
{
    // With sending false, side-effect placeholders stay as written and no TXTIME is set; line ends
    // are removed for a one-line preview.
    QString text =
        digital::Macro_Expand(fKeyMacro(QStringLiteral("%1F%2").arg(shifted ? u"S" : u"").arg(n)), macroValues(), false).text;
    return text.remove(u'\r').remove(u'\n').trimmed();
}

// A non-numeric or negative AUTOCQTIME gives 0 seconds, and a missing one gives 5.
int DigitalSession::autoCqSeconds() const { return std::max(0, fKeyMacro(QStringLiteral("AUTOCQTIME")).toInt()); }

void DigitalSession::AutoCQ_Toggle()
{
    const int seconds = autoCqSeconds();
    if (m_autoCqClock.on()) {
        m_autoCqClock.switchOff(seconds);
        Q_EMIT autoCqChanged();
        return;
    }
    // Switching on also sets run mode, tells the host OPERATINGHOURON and ticks at once, without
    // waiting for the next half second.
    setRunMode(true);
    m_autoCqClock.switchOn(seconds);
    Q_EMIT autoCqChanged();
    m_station.profile.write(keys::tevdigi::TO_HOST_COMMAND1, QStringLiteral("OPERATINGHOURON"));
    AutoCQ_Tick();
}

void DigitalSession::AutoCQ_Tick()
{
    if (!m_autoCqClock.on())
        return;
    // tick uses the modem's transmit state to decide whether the AUTOCQ macro goes out now; it is
    // sent without being shown.
    if (m_autoCqClock.tick(m_modem && m_modem->transmitting()))
        FTaste_Senden(fKeyMacro(QStringLiteral("AUTOCQ")), false);
    Q_EMIT autoCqChanged();
}

void DigitalSession::Keypad_Key_Send(const QString &macroKey, const QString &keypadKey)
{
    // Any keypad macro stops Auto CQ first.
    autoCqOff();
    // INS takes the last detected callsign over (never an empty one over the host's).
    if (keypadKey == u"INS" && !m_lastDetectedCall.isEmpty()) {
        m_station.host.rxCall = m_lastDetectedCall;
        m_station.profile.write(keys::tevdigi::TO_HOST_RXCALL, m_lastDetectedCall);
    }
    FTaste_Senden(fKeyMacro(macroKey), true);
}

void DigitalSession::Clicked_Word_Take(const QString &clicked, const QString &exchangeWord)
{
    const QString w = clicked.toUpper();
    if (digital::clickedWordIsCall(w)) {
        // TO_HOST_RXCALL is written for every call. With neither run mode nor a contest above 100,
        // nothing else happens: the host copy in m_station stays and Auto CQ runs on.
        m_station.profile.write(keys::tevdigi::TO_HOST_RXCALL, w);
        QString key;
        if (m_runMode)
            key = QStringLiteral("CALLTEXT");
        else if (m_station.host.contestMode > 100)
            key = QStringLiteral("SUPTEXT");
        else
            return;
        m_station.host.rxCall = w;
        autoCqOff();
        FTaste_Senden(fKeyMacro(key), true);
        return;
    }
    // A word that is no call is tried as an exchange, in its punctuation-keeping form when one is
    // given.
    showDetected(digital::Recognisers::clickedExchange(exchangeWord.isEmpty() ? clicked : exchangeWord, detectionContext()));
}

void DigitalSession::qtcClicked(QStringView fromClick)
{
    for (const auto &[key, value] : digital::QTCsErkennenUndUebergeben(fromClick))
        writeDigi(key, value);
}

void DigitalSession::DataFromLog_Process()
{
    const Profile &p = m_station.profile;
    // Reads a key and clears it when it held something, so each host request is handled once.
    auto take = [&](const TextKey &key) {
        const QString v = p.read(key);
        if (!v.isEmpty())
            p.write(key, u"");
        return v;
    };
    if (const QString box = take(keys::tevdigi::FROM_HOST_MSGBOX); !box.isEmpty())
        Q_EMIT hostMessage(box);
    if (const QString command = take(keys::tevdigi::FROM_HOST_COMMAND); !command.isEmpty()) {
        if (command == u"MMTTYAUSBLENDEN" || command == u"MMTTYEINBLENDEN") {
            mmttyVisible(command == u"MMTTYEINBLENDEN");
        } else if (command == u"SPRUNON" || command == u"SPRUNOFF") {
            setRunMode(command == u"SPRUNON");
        } else if (command == u"TEVLOGINFOREGROUND") {
            Host_To_Front(p);
        } else {
            // Only F1 to F10 and SF1 to SF10 send; any other command is dropped, already cleared.
            for (int n = 1; n <= 10; ++n)
                for (const QString &name : {QStringLiteral("F%1").arg(n), QStringLiteral("SF%1").arg(n)})
                    if (command == name)
                        FTaste_Senden(fKeyMacro(name), true);
        }
    }
    if (const QString text = take(keys::tevdigi::FROM_HOST_FREIERTEXTSENDEN); !text.isEmpty())
        FTaste_Senden(text, true);
    // ESC "1" stops both the transmission and Auto CQ, with the PTC-II as well.
    if (take(keys::tevdigi::FROM_HOST_ESC) == u"1")
        stopTransmitting(true);
}

void DigitalSession::BandMap_Own_Spot(const QString &call)
{
    const Profile &p = m_station.profile;
    // Example: 7.025 gives "7025.000", trimmed to "7025", which ownSpotFrequency turns into
    // "7025.0" on 40 m.
    const QString kHz = QString::number(m_station.host.lastFrequency * 1000, 'f', 3);
    QString trimmed = kHz;
    while (trimmed.contains(u'.') && (trimmed.endsWith(u'0') || trimmed.endsWith(u'.')))
        trimmed.chop(1);
    const QString f = digital::ownSpotFrequency(trimmed, p.read(keys::lastsetup::LASTBAND));
    // Written as SPOT/1 of the own-spot file.
    p.writeFile(spots::kOwnSpotFile, u"SPOT", u"1", digital::ownSpotLine(f, call, p.read(keys::lastsetup::ACTUAL_UTC)));
}

void DigitalSession::FensterPos_Timer()
{
    if (m_modem)
        m_modem->poll();
    // After each poll the transmit state is taken from the modem, or false without one, overriding
    // what pttChanged set.
    m_transmitting = m_modem && m_modem->transmitting();
    Q_EMIT polled();
}

void DigitalSession::halfSecond()
{
    if (m_autoCqClock.on()) {
        // Auto CQ advances on every call; the lines below run only on every second call.
        m_autoCqClock.halfSecond(m_modem && m_modem->transmitting());
        AutoCQ_Tick();
    }
    m_halfTick = !m_halfTick;
    if (!m_halfTick)
        return;
    // The one-second routine.
    if (m_modem)
        m_station.profile.write(keys::tevdigi::TO_HOST_MODE, m_modem->modeText());
    m_context.year = QDate::currentDate().year();
    // QTC reception, which pauses the recognizers, holds only in contest 119 with the host's QTC
    // window open.
    m_qtcReceiveMode = m_station.host.contestMode == 119
        && m_station.profile.readFile(kIni, u"DATAFROMLOG", u"QTCWINDOWOPEN", u"") == u"1";
    // A pending RIT clear waits until transmitting stops. Then MMVARI gets ritCleared and MMTTY
    // gets SetHam, then radioRitClear is emitted; the flag is cleared only here.
    if (m_ritClearPending && !m_transmitting) {
        if (m_mmvari)
            m_mmvari->ritCleared();
        if (m_mmtty)
            m_mmtty->SendenAnMMTTY(digital::mmtty::SetHam, 0);
        Q_EMIT radioRitClear();
        m_ritClearPending = false;
    }
}

} // namespace tev
