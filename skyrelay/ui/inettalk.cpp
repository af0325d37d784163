/*
 * Runs the talk window: a read-only history pane, and an input line with a "Text:" label and a
 * Send button. Typed lines go out through the relay's sendTalk, and lines from its talkLine signal
 * are added to the pane with the local time. A 1112 ms timer compares the pane with what it saw
 * last and turns the label red when new text does not end with our own last line. It clears that
 * mark while the window is active, and polls NETWORK/COMMAND1 for place commands. The place is
 * restored at construction and saved on close or through savePlace.
 */
#include "skyrelay/ui/inettalk.h"

#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "skyrelay/relay.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace tev::skyrelay {

namespace {

// Restore, save and the COMMAND1 handling all share these keys, so each of them reads and writes
// the same LASTSETUP NETTALK entries.
WindowPlaceKeys placeKeys() { return {QString(), QStringLiteral("LASTSETUP"), QStringLiteral("NETTALK"), true, QRect(0, 0, 2500, 2500)}; }

} // namespace

InetTalk::InetTalk(Skyrelay &relay, const Profile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_relay(relay), m_profile(profile), m_a(new QPlainTextEdit(this)), m_input(new QLineEdit(this)),
      m_label(new QLabel(QStringLiteral("Text:"), this))
{
    setObjectName(QStringLiteral("NetTalk"));
    setWindowTitle(QStringLiteral("Network Talk"));
    m_a->setObjectName(QStringLiteral("A"));
    m_a->setReadOnly(true);
    m_a->setFont(QFont(QStringLiteral("Courier New"), 10));
    m_input->setObjectName(QStringLiteral("SendeText"));
    m_input->setFont(QFont(QStringLiteral("Courier New"), 10));
    m_label->setAutoFillBackground(true);
    m_label->installEventFilter(this);
    auto *send = new QPushButton(QStringLiteral("Send"), this);
    send->setObjectName(QStringLiteral("Send"));
    connect(send, &QPushButton::clicked, this, &InetTalk::Send_Click);
    connect(m_input, &QLineEdit::returnPressed, this, &InetTalk::Send_Click);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 0, 5);
    layout->addWidget(m_a, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_input, 1);
    row->addWidget(send);
    layout->addLayout(row);
    restoreWindowPlace(this, profile, placeKeys());
    connect(&relay, &Skyrelay::talkLine, this, &InetTalk::NetzTalkAnzeigen);
    connect(&m_timer, &QTimer::timeout, this, &InetTalk::tick);
    m_timer.start(1112);
}

void InetTalk::Send_Click()
{
    const QString text = m_input->text();
    // Blank or whitespace-only input is neither sent nor cleared. The trimmed text is kept so that
    // tick can recognise our own line when it comes back.
    if (!text.trimmed().isEmpty()) {
        m_relay.sendTalk(text);
        m_lastSent = text.trimmed();
        m_input->clear();
    }
    // Called on every Send, including an empty one.
    Host_To_Front(m_profile);
}

void InetTalk::NetzTalkAnzeigen(const QString &text)
{
    QString all = m_a->toPlainText();
    if (!all.isEmpty())
        all += u'\n';
    all += QTime::currentTime().toString(QStringLiteral("HH:mm")) + u' ' + text.trimmed();
    // Once the history passes 1500 characters, only its last 1000 stay. At 1510 characters, the
    // first 510 are dropped, which can cut the oldest line in the middle.
    if (all.size() > 1500)
        all = all.right(1000);
    m_a->setPlainText(all);
    m_a->moveCursor(QTextCursor::End);
}

void InetTalk::tick()
{
    const QString now = m_a->toPlainText();
    if (now != m_seen) {
        m_seen = now;
        // If the pane now ends with the line we last sent, the change is taken as our own echo and
        // does not mark. While nothing has been sent, every change marks.
        if (m_lastSent.isEmpty() || !now.endsWith(m_lastSent))
            mark(true);
    }
    // This runs after the check above, so a line arriving while the window is active is unmarked
    // in the same tick.
    if (isActiveWindow())
        mark(false);
    const QString command = m_profile.read(u"NETWORK", u"COMMAND1", u"");
    if (!command.isEmpty()) {
        // The key is emptied before acting, so each command runs once; any other command text is
        // dropped as well.
        m_profile.write(u"NETWORK", u"COMMAND1", u"");
        if (command == u"LOADPOSITION")
            restoreWindowPlace(this, m_profile, placeKeys());
        else if (command == u"SAVEPOSITION")
            saveWindowPlace(this, m_profile, placeKeys());
    }
}

void InetTalk::mark(bool on)
{
    m_marked = on;
    m_label->setStyleSheet(on ? QStringLiteral("color: white; background: red;") : QString());
}

bool InetTalk::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the label clears the mark, and the event still goes on to the base class.
    if (watched == m_label && event->type() == QEvent::MouseButtonPress)
        mark(false);
    return QWidget::eventFilter(watched, event);
}

void InetTalk::savePlace() { saveWindowPlace(this, m_profile, placeKeys()); }

// This runs both for the window's own close and for NetWindow's close of it, so either way the
// place is saved.
void InetTalk::closeEvent(QCloseEvent *event)
{
    savePlace();
    event->accept();
}

} // namespace tev::skyrelay
