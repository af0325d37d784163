/*
 * Shows skyrelay's notes in a window that stays on top and does not take the focus when shown,
 * with a label and an OK button that closes it. Each showNote replaces the previous text and
 * title. The place is restored at construction and saved on close.
 */
#include "skyrelay/ui/messagewindow.h"

#include "common/ui/windowplace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev::skyrelay {

namespace {

WindowPlaceKeys placeKeys() { return {QString(), QStringLiteral("LASTSETUP"), QStringLiteral("NETDIALOG"), false, QRect(0, 0, 0, 0)}; }

} // namespace

MessageWindow::MessageWindow(const Profile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_profile(profile), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("TevLog"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setObjectName(QStringLiteral("Label"));
    m_label->setMinimumWidth(320);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    restoreWindowPlace(this, profile, placeKeys());
}

QString MessageWindow::text() const { return m_label->text(); }

void MessageWindow::showNote(const QString &text, const QString &title)
{
    // CRLF pairs become single newlines before the text reaches the label.
    m_label->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setWindowTitle(title);
    // An open window only gets the new text and title.
    if (!isVisible())
        show();   // never activated: the operator keeps typing in the host
}

// Both OK and the title bar's close end up here, so the place is saved either way.
void MessageWindow::closeEvent(QCloseEvent *event)
{
    saveWindowPlace(this, m_profile, placeKeys());
    event->accept();
}

} // namespace tev::skyrelay
