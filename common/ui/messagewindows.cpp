/*
 * Provides two small windows for the station programs. StatusWindow is a title-only window that
 * shows one status text at a time, opens its saved place and stores it again on close. Dialog is a
 * fixed-size box with an information icon and an OK button. Its static showMessage records the
 * text instead of showing a window when the program runs headless. Otherwise it runs the dialog
 * modally between two optional process-wide hooks, which setMmttyHooks installs.
 */
#include "common/ui/messagewindows.h"

#include "common/keys/lastsetup.h"
#include "common/messagebox.h"
#include "common/ui/windowplace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tev {
namespace {
const WindowPlaceKeys kStatusPlace{keys::lastsetup::MS_VB, {}, false, QRect(0, 0, 0, 0)};
// Hooks shared by every Dialog; they are run around each modal message if set, and are empty until
// setMmttyHooks is called.
std::function<void()> g_hideMmtty, g_showMmtty;
} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual window
// buttons.
StatusWindow::StatusWindow(const Profile &profile, const QString &titlePrefix, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_profile(profile),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("MS"));
    setWindowTitle(titlePrefix + QStringLiteral("Status"));
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(QFont(QStringLiteral("Arial"), 9));
    m_status->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    // A default size that restoreWindowPlace then replaces with the saved place when there is one.
    resize(360, 110);
    restoreWindowPlace(this, m_profile, kStatusPlace);
}

void StatusWindow::showStatus(const QString &text)
{
    // CR becomes LF so that texts with CR line breaks wrap as lines in the label.
    m_status->setText(QString(text).replace(u'\r', u'\n'));
    if (!isVisible())
        show();
    // repaint draws at once rather than waiting for the event loop, so the status shows even while
    // the caller keeps working.
    m_status->repaint();
}

void StatusWindow::closeEvent(QCloseEvent *event)
{
    saveWindowPlace(this, m_profile, kStatusPlace);
    event->accept();
}

Dialog::Dialog(QWidget *parent) : QDialog(parent), m_a(new QLabel(this))
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("TevLog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_a->setObjectName(QStringLiteral("A"));
    m_a->setAlignment(Qt::AlignCenter);
    m_a->setTextFormat(Qt::PlainText);
    m_a->setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    m_a->setWordWrap(true);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(m_a, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedSize(380, 150);
}

void Dialog::showMessage(QWidget *parent, const QString &text)
{
    // When headless, no window is made and exec never blocks; the box is only recorded.
    if (headless()) {
        recordHeadlessBox(QStringLiteral("TevLog"), text);
        return;
    }
    Dialog dialog(parent);
    dialog.setText(text);
    // Each hook runs only if set; hide runs before the modal loop and show runs after it returns.
    if (g_hideMmtty)
        g_hideMmtty();
    dialog.exec();
    if (g_showMmtty)
        g_showMmtty();
}

void Dialog::setMmttyHooks(std::function<void()> hide, std::function<void()> show)
{
    g_hideMmtty = std::move(hide);
    g_showMmtty = std::move(show);
}

} // namespace tev
