/*
 * Edits the eight cluster macro buttons: each row has a command and a caption, read from the
 * profile with the same fallbacks the cluster window uses. OK writes all sixteen values and emits
 * saved, which installClusterWindow connects to ClusterWindow::setMacroCaptions, and then closes.
 * While this window is open the MMTTY windows are hidden, and closeEvent shows them again on any
 * close.
 */
#include "sidecar/cluster/ui/macrosetup.h"

#include "common/keys/prtnc.h"
#include "common/language.h"
#include "common/profile.h"
#include "common/ui/dialogbuttons.h"
#include "sidecar/core/stationwindows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

MacroSetup::MacroSetup(StationWindows &ui, QWidget *parent) : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station)
{
    setObjectName(QStringLiteral("PR_FSetup"));
    setWindowTitle(QStringLiteral("Macro Setup"));
    // Paired with the call in closeEvent, which runs however the window is closed.
    MMTTYSichtbar(ui, false);
    const Profile &p = ui.station.profile;
    auto *frame = new QGroupBox(QStringLiteral("Macro"), this);
    frame->setObjectName(QStringLiteral("Macro"));
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(Language_Text(p, u"TEXT", u"350", u"NT 350"), frame), 0, 1);
    grid->addWidget(new QLabel(Language_Text(p, u"TEXT", u"351", u"NT 351"), frame), 0, 2);
    for (int n = 1; n <= 8; ++n) {
        // Button 1 falls back to "sh/dx", button 8 to the own call, the others to empty; the
        // command and caption share the fallback.
        const QString fallback = n == 1 ? QStringLiteral("sh/dx") : n == 8 ? ui.station.settings.callsign : QString();
        auto *command = new QLineEdit(p.read(keys::prtnc::SECTION, keys::prtnc::BUTTON_n_COMMAND.name(n), fallback), frame);
        command->setObjectName(QStringLiteral("Text%1").arg(n));
        auto *caption = new QLineEdit(p.read(keys::prtnc::SECTION, keys::prtnc::BUTTON_n_TEXT.name(n), fallback), frame);
        caption->setObjectName(QStringLiteral("SchalterText%1").arg(n));
        m_commands[std::size_t(n - 1)] = command;
        m_captions[std::size_t(n - 1)] = caption;
        grid->addWidget(new QLabel(QStringLiteral("%1 :").arg(n), frame), n, 0);
        grid->addWidget(command, n, 1);
        grid->addWidget(caption, n, 2);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(okCancelRow(this, p, "OK", "Cancel", [this] { accept(); }));
}

void MacroSetup::accept()
{
    // All eight rows are written, changed or not, and empty fields are written as empty.
    for (int n = 1; n <= 8; ++n) {
        m_station.profile.write(keys::prtnc::BUTTON_n_COMMAND, n, m_commands[std::size_t(n - 1)]->text());
        m_station.profile.write(keys::prtnc::BUTTON_n_TEXT, n, m_captions[std::size_t(n - 1)]->text());
    }
    // Emitted before close so the cluster window's captions are refreshed while this window still
    // exists.
    Q_EMIT saved();
    close();
}

void MacroSetup::closeEvent(QCloseEvent *event)
{
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
