/*
 * Main window: a grid with one label and one dot per station, all hidden at first, followed by the
 * operator field, the Talk button and the status line. It owns the talk and message windows as
 * children. Relay signals drive it: status text, notes for the message window, station list
 * updates, traffic dots, place commands and the host's end. Closing shuts the relay down once,
 * saves the places, flushes the profile and emits ended.
 */
#include "skyrelay/ui/netwindow.h"

#include "common/keys/setup.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "skyrelay/relay.h"
#include "skyrelay/ui/inettalk.h"
#include "skyrelay/ui/messagewindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev::skyrelay {

namespace {

WindowPlaceKeys placeKeys() { return {QString(), QStringLiteral("LASTSETUP"), QStringLiteral("NETWORK"), false, QRect(0, 0, 2000, 1000)}; }

} // namespace

NetWindow::NetWindow(Skyrelay &relay, const Profile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_relay(relay), m_profile(profile), m_op(new QLineEdit(relay.operatorName(), this)),
      m_talkButton(new QPushButton(QStringLiteral("Talk"), this)), m_status(new QLabel(this)),
      m_talk(new InetTalk(relay, profile, this)), m_messages(new MessageWindow(profile, this))
{
    setObjectName(QStringLiteral("NET"));
    setWindowTitle(QStringLiteral("Inet TevLog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(1);
    auto *list = new QGridLayout;
    list->setSpacing(0);
    // Grid row n holds station n, and the arrays hold it at index n-1.
    for (int n = 1; n <= kStations; ++n) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("S%1").arg(n));
        label->setFont(QFont(QStringLiteral("Courier New"), 9));
        label->setMinimumWidth(230);
        label->setAutoFillBackground(true);
        auto *dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("Punkt%1").arg(n));
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(QStringLiteral("background: green;"));
        label->hide();
        dot->hide();
        m_labels[std::size_t(n - 1)] = label;
        m_dots[std::size_t(n - 1)] = dot;
        list->addWidget(dot, n, 0, Qt::AlignVCenter);
        list->addWidget(label, n, 1);
    }
    layout->addLayout(list);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Op:"), this));
    m_op->setObjectName(QStringLiteral("OP"));
    m_op->setMaximumWidth(90);
    row->addWidget(m_op);
    m_talkButton->setObjectName(QStringLiteral("Talk"));
    row->addWidget(m_talkButton);
    layout->addLayout(row);
    m_status->setObjectName(QStringLiteral("StatusLeiste"));
    m_status->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_status);
    restoreWindowPlace(this, profile, placeKeys());

    // Every edit is passed to the relay as it happens, keystroke by keystroke.
    connect(m_op, &QLineEdit::textChanged, this, [this](const QString &op) { m_relay.setOperatorName(op); });
    connect(m_talkButton, &QPushButton::clicked, this, &NetWindow::toggleTalk);
    connect(&relay, &Skyrelay::statusChanged, m_status, &QLabel::setText);
    connect(&relay, &Skyrelay::messageShown, m_messages, &MessageWindow::showNote);
    connect(&relay, &Skyrelay::onlineChanged, this, &NetWindow::WerIstOnlineAnzeige_Alle);
    connect(&relay, &Skyrelay::traffic, this, [this](int n) {
        // n is used as index n-1, so it must be between 1 and kStations.
        QLabel *dot = m_dots[std::size_t(n - 1)];
        // The dot flips on each message, but only while that station's label is shown; for a
        // hidden station it is forced off.
        dot->setVisible(!dot->isVisible() && m_labels[std::size_t(n - 1)]->isVisible());
    });
    connect(&relay, &Skyrelay::command, this, &NetWindow::command);
    connect(&relay, &Skyrelay::hostGone, this, &NetWindow::hostGone);
    // The talk window opens at start only when W_NETTALK_ON is exactly "1".
    if (profile.read(u"SETUP", u"W_NETTALK_ON", u"0") == u"1")
        m_talk->show();
}

NetWindow::~NetWindow() = default;

void NetWindow::WerIstOnlineAnzeige_Alle()
{
    const int own = m_relay.settings().station;
    for (int n = 1; n <= kStations; ++n) {
        QLabel *label = m_labels[std::size_t(n - 1)];
        const QString line = m_relay.stationStatus(n);
        // A station shows only when the relay has a status line for it, and it is either our own
        // station or online. A station with an empty line stays hidden, even if it is our own.
        const bool on = !line.isEmpty() && (n == own || m_relay.stationOnline(n));
        label->setVisible(on);
        if (!on) {
            // Hiding a station also hides its dot, so the dot never stays lit for a row that is
            // not shown.
            m_dots[std::size_t(n - 1)]->hide();
            continue;
        }
        label->setText(line);
        QPalette pal = label->palette();
        // The colour is set on every pass, so a station that stops being our own returns to the
        // window's background colour.
        pal.setColor(QPalette::Window, n == own ? QColor(Qt::yellow) : palette().color(QPalette::Window));
        label->setPalette(pal);
    }
}

void NetWindow::toggleTalk()
{
    // close runs InetTalk's closeEvent, which saves its place.
    if (m_talk->isVisible())
        m_talk->close();
    else
        m_talk->show();
}

void NetWindow::command(const QString &command)
{
    if (command == u"LOADPOSITION")
        restoreWindowPlace(this, m_profile, placeKeys());
    else if (command == u"SAVEPOSITION")
        saveWindowPlace(this, m_profile, placeKeys());
}

void NetWindow::hostGone()
{
    if (m_talk->isVisible()) {
        m_talk->savePlace();
        // Only when the talk window is open is its place saved and NETTALKON written as 0, before
        // the main close below.
        m_profile.write(keys::setup::NETTALKON, 0);
    }
    close();
}

void NetWindow::closeEvent(QCloseEvent *event)
{
    // std::exchange limits the shutdown to the first close event. Later ones skip it but are still
    // accepted, and each emits ended again.
    if (!std::exchange(m_closing, true)) {
        m_relay.shutDown();
        saveWindowPlace(this, m_profile, placeKeys());
        m_talk->close();
        // hide, unlike close, sends no close event, so the message window's place is not saved
        // here.
        m_messages->hide();
        // This comes after all the profile writes above.
        Profile::flush();
    }
    event->accept();
    Q_EMIT ended();
}

} // namespace tev::skyrelay
