/*
 * A tool window that shows call-check results in two text views, A (full) and A1 (N+1), and is
 * driven by a 350 ms timer. The constructor builds the Setup popup with four checkable actions,
 * reads the search limit, place and view switches from the profile, lays out the views and loads
 * the master list. Each tick hands any selection to the host through TEMP/SELECTEDMASTERCALL and
 * reloads the call files. It then lets m_state.tick decide, from the RX call, the worked calls,
 * the master list and options(), whether a new result is written into both views. Toggling a popup
 * item calls m_state.again(); closing stops the timer, stores the place and writes CALLCHECKON 0.
 */
#include "sidecar/checks/ui/callcheckwindow.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/textview.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/statusmessages.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextEdit>

namespace tev {

namespace {

// The window's place lives under LASTSETUP/CALLCHECK, with a 2500 by 2500 twips rectangle as its
// default.
WindowPlaceKeys placeKeys() { return {keys::lastsetup::CALLCHECK, {}, true, QRect(0, 0, 2500, 2500)}; }

// Overflow, and any value the switch does not name, falls through to blue.
QColor colourOf(checks::CheckColour c)
{
    switch (c) {
    case checks::CheckColour::Dupe: return QColor(255, 0, 0);
    case checks::CheckColour::Worked: return QColor(25, 150, 0);
    case checks::CheckColour::Master: return QColor(0, 0, 0);
    case checks::CheckColour::Overflow: break;
    }
    return QColor(0, 0, 255);
}

QTextEdit *makeView(QWidget *parent, const char *name)
{
    QTextEdit *view = plainTextView(parent, name);
    // Mouse selection only, so the operator can mark a call that the next tick picks up and hands
    // to the host.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view->setFocusPolicy(Qt::NoFocus);   // every key goes on to the host
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    view->setFont(font);
    return view;
}

} // namespace

// The views and the popup are built in the initializer list, so the event filters and actions
// below can refer to them; the full and N+1 switches are set from the profile before the first
// layOut.
CallCheckWindow::CallCheckWindow(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_ui(ui), m_station(ui.station),
      m_full(makeView(this, "A")), m_n1(makeView(this, "A1")), m_popup(new QMenu(QStringLiteral("Setup"), this))
{
    setObjectName(QStringLiteral("CallCheck"));
    setFocusPolicy(Qt::StrongFocus);
    const Profile &p = m_station.profile;
    // Every action starts checked. By the time triggered reaches toggleItem, Qt has already
    // flipped the check state.
    auto addItem = [this](const char *name, const char *caption) {
        QAction *a = m_popup->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, a] { toggleItem(a); });
        return a;
    };
    // The log and master search switches are not stored, so both are checked again at every
    // opening.
    m_logSearch = addItem("LogSearch", "Search in Log");
    m_masterSearch = addItem("MasterSearch", "Search in Master.dat");
    m_fullSearch = addItem("FullSearch", "Show full search field");
    m_n1Search = addItem("N1Search", "Show N+1 search field");
    for (QTextEdit *view : {m_full, m_n1})
        view->viewport()->installEventFilter(this);

    // Opening.
    m_searchLimit = p.read(keys::setup::MAXSEARCHCALLS) - 1;
    restoreWindowPlace(this, p, placeKeys());
    // A stored height below 160 twips is raised to 170 twips; at 15 twips per pixel, a 10 px
    // height (150 twips) becomes int(170 / 15) = 11 px.
    if (height() * twipsPerPixel(this) < 160)
        resize(width(), int(170 / twipsPerPixel(this)));
    // If both keys read 0, both views would be hidden; layOut then turns the full view back on.
    m_fullSearch->setChecked(p.read(keys::setup::CALLCHECKFULLSEARCH) != 0);
    m_n1Search->setChecked(p.read(keys::setup::CALLCHECKN1SEARCH) != 0);
    layOut();
    m_full->clear();
    // Loading here, before the timer starts, gives the first search the master list.
    Master_List_Load();

    m_timer.setObjectName(QStringLiteral("RXCallholen"));
    m_timer.setInterval(350);
    connect(&m_timer, &QTimer::timeout, this, &CallCheckWindow::RXCallholen_Timer);
    m_timer.start();
}

QAction *CallCheckWindow::item(const QString &objectName) const { return m_popup->findChild<QAction *>(objectName); }

// The file name follows FKSECTION through MasterList::fileName. It is compared exactly with
// "masterrtty.dat" only to choose the wording of the failure box. The status window MS is closed
// on both paths.
void CallCheckWindow::Master_List_Load()
{
    const Profile &p = m_station.profile;
    const QString name = checks::MasterList::fileName(p.read(keys::lastsetup::FKSECTION));
    const bool digital = name == u"masterrtty.dat";
    statusShow(m_ui, QStringLiteral("Load Master.dat"));
    if (!m_master.load(resolvePath(m_station.folders.ProgramPath + name))) {
        m_ui.windows.close(u"MS");
        Message_Box(digital ? QStringLiteral("Load file MasterRTTY.dat failed") : QStringLiteral("Load file Master.dat failed"), digital ? QStringLiteral("Load MasterRTTY.dat") : QStringLiteral("Load Master.dat"));
        return;
    }
    statusShow(m_ui, QStringLiteral("Loaded  %1  Calls from master.dat").arg(m_master.lines().size()));
    // Holds the loaded count in the status window for half a second before MS closes.
    Wait_Ms(500);
    m_ui.windows.close(u"MS");
}

// At least one view is always shown. With both views on, each gets half the height: at 301 px, h =
// 150, so A1 starts at y = 150. The title gathers " =Full" and " =N+1" for the views shown.
void CallCheckWindow::layOut()
{
    if (!m_fullSearch->isChecked() && !m_n1Search->isChecked()) {
        m_fullSearch->setChecked(true);
        m_n1Search->setChecked(false);
    }
    QString title = m_station.profile.read(keys::temp::TITLESO2R) + QStringLiteral(" CallCheck");
    const bool both = m_fullSearch->isChecked() && m_n1Search->isChecked();
    const int h = both ? height() / 2 : height();
    m_full->setVisible(m_fullSearch->isChecked());
    if (m_fullSearch->isChecked()) {
        m_full->setGeometry(0, 0, width(), h);
        title += QStringLiteral(" =Full");
    }
    m_n1->setVisible(m_n1Search->isChecked());
    if (m_n1Search->isChecked()) {
        m_n1->setGeometry(0, m_fullSearch->isChecked() ? h : 0, width(), h);
        title += QStringLiteral(" =N+1");
    }
    setWindowTitle(title);
}

// Built fresh on each tick, so a change of band or contest mode in the profile reaches the next
// search.
checks::CallCheckOptions CallCheckWindow::options() const
{
    checks::CallCheckOptions o;
    o.logSearch = m_logSearch->isChecked();
    o.masterSearch = m_masterSearch->isChecked();
    o.fullSearch = m_fullSearch->isChecked();
    o.n1Search = m_n1Search->isChecked();
    o.searchLimit = m_searchLimit;
    o.contestMode = m_station.profile.read(keys::temp::CONTESTMODE);
    o.band = m_station.profile.read(keys::lastsetup::LASTBAND);
    return o;
}

// While STOPTEVLOG is non-zero, the tick does nothing at all, not even take a selection.
void CallCheckWindow::RXCallholen_Timer()
{
    guardedOnce(m_errorBox, ErrorStyle::Short, u"RXCallholen_Timer", Where::form(QStringLiteral("CallCheck")), [&] {
        const Profile &p = m_station.profile;
        if (p.read(keys::setup::STOPTEVLOG) != 0)
            return;
        // A selection in either view goes to the host; A1's wins.
        for (QTextEdit *view : {m_full, m_n1}) {
            QTextCursor c = view->textCursor();
            if (!c.hasSelection())
                continue;
            // A1 is visited last, so its selection overwrites A's. Clearing the selection keeps it
            // from being sent again at the next tick.
            p.write(keys::temp::SELECTEDMASTERCALL, c.selectedText());
            c.clearSelection();
            view->setTextCursor(c);
        }
        // The call files are reloaded before the search, so the worked calls it sees are current.
        Call_Files_Load(m_station);
        if (m_state.tick(p.read(keys::temp::RXCALL), m_station.workedCalls, m_master, options())) {
            ++m_searches;
            showResult(m_state.result());
        }
    });
}

// Each view is cleared and refilled in one edit block. The shared format has colour, size and
// italic set anew for each entry, so nothing carries over: big entries are 16 pt italic, the rest
// 10 pt upright.
void CallCheckWindow::showResult(const checks::CallCheckResult &result)
{
    for (const auto &[view, field] : {std::pair{m_full, &result.full}, std::pair{m_n1, &result.n1}}) {
        view->clear();
        QTextCursor cursor(view->document());
        cursor.beginEditBlock();
        QTextCharFormat f;
        for (const checks::CheckEntry &e : field->entries()) {
            f.setForeground(colourOf(e.colour));
            f.setFontPointSize(e.big ? 16 : 10);
            f.setFontItalic(e.big);
            cursor.insertText(e.text, f);   // calls are plain text
        }
        cursor.endEditBlock();
        view->moveCursor(QTextCursor::Start);   // no selection, scrolled to the top
    }
}

// again() comes first, so any switch change leads to a new search at the next tick. Only the two
// view switches are stored and change the layout; log and master search act through options()
// alone.
void CallCheckWindow::toggleItem(QAction *item)
{
    // The item has toggled itself.
    m_state.again();
    if (item == m_fullSearch || item == m_n1Search) {
        m_station.profile.write(item == m_fullSearch ? keys::setup::CALLCHECKFULLSEARCH : keys::setup::CALLCHECKN1SEARCH,
                                item->isChecked() ? u"1" : u"0");
        layOut();
    }
    Host_To_Front(m_station.profile);
}

// A right click opens the popup and is consumed. Any other press passes on to the view so that a
// selection can be made, and the host is brought to the front as well.
bool CallCheckWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_full->viewport() || watched == m_n1->viewport()) && event->type() == QEvent::MouseButtonPress) {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::RightButton) {
            m_popup->popup(e->globalPosition().toPoint());
            Host_To_Front(m_station.profile);
            return true;
        }
        // A left click selects (what the next tick hands to the host) and gives the host the keyboard.
        Host_To_Front(m_station.profile);
    }
    return QWidget::eventFilter(watched, event);
}

void CallCheckWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// No key is handled here; each one goes on to the host as a virtual key with its modifier state.
void CallCheckWindow::keyPressEvent(QKeyEvent *event)
{
    Key_To_Host(m_station.profile, virtualKeyFor(event->key()), modifierStateFor(event->modifiers()));
}

void CallCheckWindow::closeEvent(QCloseEvent *event)
{
    m_timer.stop();
    // The place is saved only from the normal state, so a minimized or maximized geometry does not
    // overwrite it.
    if (!isMinimized() && !isMaximized())
        saveWindowPlace(this, m_station.profile, placeKeys());
    m_station.profile.write(keys::setup::CALLCHECKON, u"0");
    event->accept();
}

// The factory captures ui by reference, so ui must outlive the window registry.
void installCallCheck(StationWindows &ui)
{
    ui.windows.registerWindow(QStringLiteral("CallCheck"), [&ui] { return new CallCheckWindow(ui); });
}

} // namespace tev
