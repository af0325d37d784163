/*
 * Builds the modems' own controls: a command window that hands each typed line to the PTC-II,
 * MMVARI's row of mode and frequency boxes and buttons with its spectrum popup, and its Display
 * Setup menu. In the MMVARI row, each box and button calls one MmvariModem method, and the modem's
 * change signals write back into the boxes, so the row follows the modem whichever side changes.
 * The mode list is filled only once the event loop has run. The display menu takes its checks from
 * the profile's stored values, not from the modem. Every button comes from terminalButton, so none
 * takes the keyboard focus.
 */
#include "sidecar/digital/ui/modemcontrols.h"

#include "common/keys/tevdigi.h"
#include "common/profile.h"
#include "sidecar/digital/link/mmvarimodem.h"
#include "sidecar/digital/link/ptcmodem.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace tev {

// Qt::NoFocus keeps the keyboard focus where it was (the transmit view) when the button is
// clicked; the object name lets the button be found by name.
QPushButton *terminalButton(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A top-level window (no parent, Qt::Window) that deletes itself when closed; the event filter on
// its line edit sees keys before the edit does.
ModemTerminal::ModemTerminal(PtcModem &ptc) : QWidget(nullptr, Qt::Window), m_ptc(ptc), m_line(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TevdigiModemTerminal"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Modem Terminal"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Command:"), this));
    layout->addWidget(m_line);
    m_line->installEventFilter(this);
}

bool ModemTerminal::eventFilter(QObject *watched, QEvent *event)
{
    // Escape sends only the modem's escape; Return or Enter hands the whole line to SCSPTC_Befehl
    // as a COMMAND and empties the edit. Returning true keeps the edit from handling these keys;
    // every other key and object goes on to QWidget's filter.
    if (watched == m_line && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            m_ptc.escapeOnly();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ptc.SCSPTC_Befehl(QStringLiteral("COMMAND"), m_line->text());
            m_line->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// MMVARI's boxes and buttons; its spectrum view and level meter are drawn by its controls.
void buildMmvariControls(QWidget *frame, MmvariModem &modem, const std::function<void()> &transmitOn,
                         const std::function<void()> &transmitOff)
{
    // A pointer so each lambda below can capture it by copy.
    MmvariModem *mmvari = &modem;
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The helpers add each widget to the row in call order, so the row reads mode, RX, TX, the
    // four filter buttons, HAM, TX, TX Off, AFC, NET and the view.
    auto box = [frame, row](const char *name, const QString &tip, bool editable) {
        auto *b = new QComboBox(frame);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setEditable(editable);
        row->addWidget(b);
        return b;
    };
    auto push = [frame, row](const char *name, const QString &caption, const QString &tip, bool checkable) {
        QPushButton *b = terminalButton(frame, name, caption, tip);
        b->setCheckable(checkable);
        row->addWidget(b);
        return b;
    };
    QComboBox *mode = box("CBMode", QStringLiteral("Select Digital Mode"), false);
    QComboBox *rx = box("CBRX", QStringLiteral("Receive Frequency"), true);
    QComboBox *tx = box("CBTX", QStringLiteral("Transmit Frequency"), true);
    // Both frequency boxes are editable and share one preset list. A typed entry goes through
    // toInt when activated, so text that is not a number reaches the modem as 0.
    for (QComboBox *b : {rx, tx})
        for (const char *f : {"915", "1000", "1170", "1200", "1275", "1445", "1500", "1750", "2000", "2125", "2210"})
            b->addItem(QLatin1String(f));
    // Auto-exclusive checkable buttons keep exactly one filter checked, the first at start. The
    // captions read 1 to 4, but bandPass receives 0 to 3.
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = push("btnBPF", QString::number(i + 1), QStringLiteral("Bandpass Filter %1").arg(i + 1), true);
        b->setAutoExclusive(true);
        b->setChecked(i == 0);
        QObject::connect(b, &QPushButton::clicked, frame, [mmvari, i] { mmvari->bandPass(i); });
    }
    QPushButton *ham = push("btnHAM", QStringLiteral("HAM"), QStringLiteral("HAM"), false);
    QPushButton *txButton = push("BtnTX", QStringLiteral("TX"), {}, false);
    QPushButton *txOff = push("BtnTXOff", QStringLiteral("TX Off"), {}, false);
    QPushButton *afc = push("BtnAFC", QStringLiteral("AFC"), QStringLiteral("Automatic Frequency Control"), true);
    QPushButton *net = push("BtnNET", QStringLiteral("NET"), QStringLiteral("TX-Frequency follow RX-Frequency"), true);
    auto *view = new QWidget(frame);
    view->setObjectName(QStringLiteral("XMMVView"));
    view->setMinimumWidth(300);
    // Stretch factor 1 gives the view all the row's spare width, and it never goes below 300
    // pixels.
    row->addWidget(view, 1);
    QObject::connect(mode, &QComboBox::activated, frame, [mmvari, mode] { mmvari->setMode(mode->currentText()); });
    QObject::connect(rx, &QComboBox::activated, frame, [mmvari, rx] { mmvari->setRxMark(rx->currentText().toInt()); });
    QObject::connect(tx, &QComboBox::activated, frame, [mmvari, tx] { mmvari->setTxMark(tx->currentText().toInt()); });
    QObject::connect(ham, &QPushButton::clicked, frame, [mmvari] { mmvari->ham(); });
    QObject::connect(txButton, &QPushButton::clicked, frame, transmitOn);
    QObject::connect(txOff, &QPushButton::clicked, frame, transmitOff);
    QObject::connect(afc, &QPushButton::toggled, frame, [mmvari](bool on) { mmvari->afc(on); });
    QObject::connect(net, &QPushButton::toggled, frame, [mmvari](bool on) { mmvari->net(on); });
    QObject::connect(mmvari, &MmvariModem::txButtonCaption, txButton, [txButton](const QString &caption) { txButton->setText(caption); });
    // setEditText only shows the modem's value in the edit field; it adds no item to the list.
    QObject::connect(mmvari, &MmvariModem::txMarkChanged, tx, [tx](int hz) { tx->setEditText(QString::number(hz)); });
    QObject::connect(mmvari, &MmvariModem::rxMarkChanged, rx, [rx](int hz) { rx->setEditText(QString::number(hz)); });
    // setChecked emits toggled only when the check actually changes.
    QObject::connect(mmvari, &MmvariModem::netStateChanged, net, &QPushButton::setChecked);
    QObject::connect(mmvari, &MmvariModem::modeIndexChanged, mode, &QComboBox::setCurrentIndex);
    // The view's popup, beside every notch (a right click on a notch deletes it).
    QObject::connect(mmvari, &MmvariModem::popupRequested, frame, [frame, mmvari](double hz) {
        QMenu popup(frame);
        popup.setObjectName(QStringLiteral("PopUpFFTDisplay"));
        popup.addAction(QStringLiteral("Set TX to RX &Mark Freq"), frame, [mmvari] { mmvari->txToRx(); });
        popup.addAction(QStringLiteral("Set RX to TX Mark &Freq"), frame, [mmvari] { mmvari->rxToTx(); });
        popup.addAction(QStringLiteral("Set &TX Mark Freq here"), frame, [mmvari, hz] { mmvari->setTxMark(int(hz)); });
        popup.addAction(QStringLiteral("Set &RX Mark Freq here"), frame, [mmvari, hz] { mmvari->setRxMark(hz); });
        popup.addAction(QStringLiteral("&Set notch on here"), frame, [mmvari, hz] { mmvari->notchHere(hz); });
        popup.addAction(QStringLiteral("&Delete all notches"), frame, [mmvari] { mmvari->deleteAllNotches(); })
            ->setEnabled(mmvari->notches() != 0);
        mmvari->setMarker(hz);
        popup.exec(QCursor::pos());
        mmvari->setMarker(0);
    });
    // The mode list once the controls are up.
    QTimer::singleShot(0, frame, [mmvari, mode] {
        mode->addItems(mmvari->modes());
        mode->setCurrentText(mmvari->mode());
    });
}

// Setup > Display Setup: waterfall or FFT, its bandwidth and its scale, as MMVARI has them now.
void addMmvariDisplayMenu(QMenu *setup, MmvariModem &modem, const Profile &profile)
{
    MmvariModem *mmvari = &modem;
    QMenu *display = setup->addMenu(QStringLiteral("Display Setup"));
    auto *kind = new QActionGroup(display);
    // Waterfall is checked only when WTYPE reads exactly "1"; any other value checks FFT.
    const bool waterfall = profile.read(keys::tevdigi::WTYPE) == u"1";
    for (const auto &[caption, on] : {std::pair{"&Waterfall display on", true}, std::pair{"&FFT display on", false}}) {
        QAction *a = display->addAction(QLatin1String(caption), display, [mmvari, on] { mmvari->setWaterfall(on); });
        a->setCheckable(true);
        a->setChecked(on == waterfall);
        kind->addAction(a);
    }
    QMenu *bandwidth = display->addMenu(QStringLiteral("Bandwidth"));
    auto *widths = new QActionGroup(bandwidth);
    // When WWIDTHFREQ is not one of the five widths, or is not a number (toInt gives 0), no
    // bandwidth item starts checked.
    const int width = profile.read(keys::tevdigi::WWIDTHFREQ).toInt();
    for (int hz : {500, 1000, 1500, 2000, 3000}) {
        QAction *a = bandwidth->addAction(QStringLiteral("%1 Hz").arg(hz), display, [mmvari, hz] { mmvari->setBandwidth(hz); });
        a->setCheckable(true);
        a->setChecked(hz == width);
        widths->addAction(a);
    }
    QMenu *scale = display->addMenu(QStringLiteral("FFT Scale"));
    auto *scales = new QActionGroup(scale);
    // Any nonzero WFFTTYPE checks Low: a stored 2 also shows Low, while choosing Low sends 1.
    const bool low = profile.read(keys::tevdigi::WFFTTYPE).toInt() != 0;
    for (const auto &[caption, value] : {std::pair{"High", 0}, std::pair{"Low", 1}}) {
        QAction *a = scale->addAction(QLatin1String(caption), display, [mmvari, value] { mmvari->setFftScale(value); });
        a->setCheckable(true);
        a->setChecked((value == 1) == low);
        scales->addAction(a);
    }
}

} // namespace tev
