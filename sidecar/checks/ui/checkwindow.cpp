/*
 * One tool window class serves the five check kinds, configured by the facts that
 * checks::checkWindow(kind) returns. The constructor builds the Setup switches from kSwitchItems:
 * a menu bar for the multiplier list, a right-click popup for the others. It then restores the
 * place, loads the items, paints as the kind requires and starts the timer. Each tick calls
 * refresh(false), which repaints only when the worked-multiplier file's modification time or
 * LASTBAND differs from the last paint. Forced refreshes, from the constructor and from toggling a
 * switch, skip that test for every kind except call areas. States and call areas rebuild their
 * items at paint or tick time, while the other kinds load theirs once.
 */
#include "sidecar/checks/ui/checkwindow.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/contestsetup.h"
#include "common/keys/lastsetup.h"
#include "common/keys/setup.h"
#include "common/keys/temp.h"
#include "common/logfile.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/textview.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/core/stationwindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tev {

using checks::CheckKind;

namespace {

// The switch items. Which: 0 worked, 1 other bands, 2 needed, 3 to 8 the
// continents NA, EU, AS, SA, AF, OC.
struct SwitchItem {
    CheckKind kind;
    const char16_t *object, *caption;
    int which;
    const NumberKey *key;   // none: not saved
    bool checkedOnlyWhenOne; // checked when the key is 1 (else: when it is not 0)
    bool start;              // without a key
};
// Entries appear in menu order, so the DXCC menu lists needed before other bands; the which field,
// not the order, decides the setting. The three DXCC display switches have no key and start from
// start each time: worked on, needed and other bands off.
const SwitchItem kSwitchItems[] = {
    {CheckKind::Dxcc, u"mnuWorked", u"worked", 0, nullptr, false, true},
    {CheckKind::Dxcc, u"mnuNeeded", u"needed", 2, nullptr, false, false},
    {CheckKind::Dxcc, u"mnuOtherBands", u"other bands", 1, nullptr, false, false},
    {CheckKind::Dxcc, u"mnuNA", u"NA (North America)", 3, &keys::setup::DXCCCHECK_NA, true, true},
    {CheckKind::Dxcc, u"mnuEU", u"EU (Europe)", 4, &keys::setup::DXCCCHECK_EU, true, true},
    {CheckKind::Dxcc, u"mnuAS", u"AS (Asia)", 5, &keys::setup::DXCCCHECK_AS, true, true},
    {CheckKind::Dxcc, u"mnuSA", u"SA (South America)", 6, &keys::setup::DXCCCHECK_SA, true, true},
    {CheckKind::Dxcc, u"mnuAF", u"AF (Africa)", 7, &keys::setup::DXCCCHECK_AF, true, true},
    {CheckKind::Dxcc, u"mnuOC", u"OC (Oceania)", 8, &keys::setup::DXCCCHECK_OC, true, true},
    {CheckKind::Zone, u"WorkedZones", u"Show worked Zones", 0, &keys::setup::ZONECHECK_WORKED, false, true},
    {CheckKind::Zone, u"ZonesOnOtherBands", u"Show Zones worked on other Bands", 1, &keys::setup::ZONECHECK_OTHERBANDS, false, true},
    {CheckKind::Zone, u"NeededZones", u"Show needed Zones", 2, &keys::setup::ZONECHECK_NEEDED, false, true},
    {CheckKind::State, u"WorkedStates", u"Show worked States", 0, &keys::setup::STATECHECK_WORKED, false, true},
    {CheckKind::State, u"WorkedStatesOnOtherBands", u"Show States worked on other Bands", 1, &keys::setup::STATECHECK_OTHERBANDS, false, true},
    {CheckKind::State, u"NeededStates", u"Show needed States", 2, &keys::setup::STATECHECK_NEEDED, false, true},
    {CheckKind::MultiList, u"WorkedMultis", u"Show worked Multis", 0, &keys::setup::MULTICHECK_WORKED, true, true},
    {CheckKind::MultiList, u"WorkedMultisOtherBands", u"Show Multis worked on other Bands", 1, &keys::setup::MULTICHECK_OTHERBANDS, true, true},
    {CheckKind::MultiList, u"NeededMultis", u"Show needed Multis", 2, &keys::setup::MULTICHECK_NEEDED, true, true},
};

// The font is set first, so the italic and weight set afterwards override it. Plain and worked
// elsewhere share black and differ only in weight.
QTextCharFormat formatOf(checks::RunStyle style, const QFont &font)
{
    QTextCharFormat f;
    f.setFont(font);
    switch (style) {
    case checks::RunStyle::Plain:
        f.setForeground(Qt::black);
        break;
    case checks::RunStyle::WorkedHere:
        f.setForeground(QColor(25, 150, 0));
        f.setFontItalic(true);
        f.setFontWeight(QFont::Normal);
        break;
    case checks::RunStyle::WorkedElsewhere:
        f.setForeground(Qt::black);
        f.setFontWeight(QFont::Bold);
        break;
    case checks::RunStyle::Needed:
        f.setForeground(QColor(255, 0, 0));
        f.setFontWeight(QFont::Bold);
        break;
    }
    return f;
}

// Gives nullopt only when the file cannot be opened; a readable empty file gives empty bytes.
std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile f(resolvePath(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

CheckWindow::CheckWindow(CheckKind kind, Station &station, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_facts(checks::checkWindow(kind)), m_station(station),
      m_view(plainTextView(this, "A"))
{
    const QString name = QString::fromUtf16(m_facts.name);
    setObjectName(name);
    setWindowTitle(QString::fromUtf16(m_facts.title));
    const Profile &p = m_station.profile;
    m_view->setFocusPolicy(Qt::NoFocus);   // every key goes on to the host
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    m_view->setFont(font);
    // Mouse presses on the text reach eventFilter before the view sees them.
    m_view->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The switches, from their keys.
    for (const SwitchItem &s : kSwitchItems) {
        if (s.kind != kind)
            continue;
        // The menu is made at the first switch of this kind. Kinds with no entries in the table,
        // call areas here, get no menu at all, which eventFilter checks before opening one.
        if (!m_menu) {
            if (kind == CheckKind::MultiList) {
                m_menuBar = new QMenuBar(this);
                m_menu = m_menuBar->addMenu(QStringLiteral("Setup"));
                layout->setMenuBar(m_menuBar);
            } else {
                m_menu = new QMenu(QStringLiteral("Setup"), this);
            }
        }
        QAction *a = m_menu->addAction(QString::fromUtf16(s.caption));
        a->setObjectName(QString::fromUtf16(s.object));
        a->setCheckable(true);
        // A keyed switch reading 2 differs by kind: DXCCCHECK_EU = 2 leaves EU unchecked, because
        // it must be exactly 1, while ZONECHECK_WORKED = 2 is checked, because it only has to be
        // non-zero.
        a->setChecked(!s.key ? s.start : s.checkedOnlyWhenOne ? p.read(*s.key) == 1 : p.read(*s.key) != 0);
        // The which number is kept with the action so that switches() can map it to its field.
        m_switchItems.emplace_back(a, s.which);
        connect(a, &QAction::triggered, this, [this, a] { toggleSwitch(a); });
    }
    layout->addWidget(m_view);

    // The place: twips of LASTSETUP/<NAME>.*; too low a height becomes half the screen's.
    const WindowPlaceKeys place(QString(), QStringLiteral("LASTSETUP"), QString::fromUtf16(m_facts.placeName), true,
                                QRect(0, 0, m_facts.defaultTwips, m_facts.defaultTwips));
    restoreWindowPlace(this, p, place);
    // With 15 twips per pixel, a stored 60 px height (900 twips) is below 1000 and becomes half
    // the primary screen's available height; without a primary screen, the height stays as it is.
    if (height() * twipsPerPixel(this) < 1000)
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            resize(width(), screen->availableGeometry().height() / 2);

    m_timer.setObjectName(QString::fromUtf16(m_facts.timer));
    m_timer.setInterval(m_facts.intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CheckWindow::tick);
    loadItems();
    switch (kind) {
    case CheckKind::Dxcc:   // paints at its first tick
        break;
    // Clearing the painted band after the first paint makes the first tick see a band change and
    // paint again. For states, that also rereads the state lists.
    case CheckKind::CallArray:
        if (callAreasNow())
            refresh(false);
        m_paintedBand.clear();
        break;
    case CheckKind::State:
        refresh(true);
        m_paintedBand.clear();
        break;
    default:
        refresh(true);
        break;
    }
    m_timer.start();
}

QAction *CheckWindow::switchItem(const QString &objectName) const
{
    for (const auto &[a, which] : m_switchItems)
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

// Starts from the defaults, all on, and overrides only the switches this kind has; zones, states
// and multipliers therefore keep every continent on. Which 5, for example, sets continents[2], AS.
checks::Switches CheckWindow::switches() const
{
    checks::Switches s;
    for (const auto &[a, which] : m_switchItems) {
        const bool on = a->isChecked();
        switch (which) {
        case 0: s.worked = on; break;
        case 1: s.otherBands = on; break;
        case 2: s.needed = on; break;
        default: s.continents[std::size_t(which - 3)] = on; break;
        }
    }
    return s;
}

// The path is relative; refresh resolves it through folders.resolve and also uses it unresolved as
// the file for the lookups.
QString CheckWindow::workedFile() const
{
    return QStringLiteral("Temp\\") + LogBase(m_station.profile.read(keys::lastsetup::LOGFILE))
        + QString::fromUtf16(m_facts.extension);
}

// MULTIMETHOD is read from the contest section that FKSECTION names. For countries, the continent
// file is read only when the country file opened, and the box names the first file that failed;
// m_loaded then stays false, so refresh never paints.
void CheckWindow::loadItems()
{
    const Profile &p = m_station.profile;
    const QString method = p.read(p.read(keys::lastsetup::FKSECTION), keys::contestsetup::MULTIMETHOD);
    switch (m_facts.kind) {
    case CheckKind::Dxcc: {
        // DXCC_List_Load: the countries and their continents, once.
        const QString temp = m_station.folders.TempPath;
        const auto countries = fileBytes(temp + QLatin1String(kCountryFiles[0]));
        const auto continents = countries ? fileBytes(temp + QLatin1String(kCountryFiles[2])) : std::nullopt;
        if (!countries || !continents) {
            const bool dxcc = !countries;
            Message_Box(QStringLiteral("Load file %1 failed").arg(temp + QLatin1String(kCountryFiles[dxcc ? 0 : 2])), dxcc ? QStringLiteral("Load DXCC-File") : QStringLiteral("Load Continent-File"));
            return;
        }
        m_items = checks::DXCC_List_Load(*countries, *continents);
        m_loaded = true;
        return;
    }
    case CheckKind::Zone:
        // The number of zones comes from TEMP/NUM1.
        m_items = checks::zoneItems(p.read(keys::temp::NUM1));
        m_loaded = true;
        return;
    case CheckKind::MultiList: {
        const QString name = checks::multiListName(method);
        // The name comes from the contest's definition: a bare file name in the program folder.
        const auto bytes = isBareFileName(name) ? fileBytes(m_station.folders.ProgramPath + name) : std::nullopt;
        // A failed multiplier list still sets m_loaded, so refresh paints the "No multi list file
        // available !" line for the empty items.
        if (!bytes) {
            Message_Box(QStringLiteral("Load file %1 failed").arg(m_station.folders.ProgramPath + name), QStringLiteral("Load Statistic File"));
        } else {
            m_items = checks::multiListItems(*bytes);
        }
        m_loaded = true;
        return;
    }
    case CheckKind::State:
    case CheckKind::CallArray:
        m_loaded = true;   // read at every paint or tick
        return;
    }
}

// The items are rebuilt from the ST: entries in EX each time a state paint goes ahead. When there
// are none, false stops refresh before it records the time and band, so the following ticks try
// again.
bool CheckWindow::stateItemsNow()
{
    const Profile &p = m_station.profile;
    const QString ex = p.read(p.read(keys::lastsetup::FKSECTION), keys::contestsetup::EX);
    const std::vector<checks::StateList> lists = checks::stateLists(ex);
    if (lists.empty()) {
        m_listBox.show(QStringLiteral("No state file entry in contestsetup.ini - section"),
                QStringLiteral("Load States File"));
        return false;
    }
    m_listBox.clear();
    m_items.clear();
    bool groupBefore = false;
    for (const checks::StateList &list : lists) {
        // A list file that is not there (or no bare name) adds no group.
        const auto bytes = isBareFileName(list.file) ? fileBytes(m_station.folders.ProgramPath + list.file) : std::nullopt;
        if (!bytes)
            continue;
        std::vector<checks::CheckItem> group = checks::stateItems(list.country, checks::statesOf(*bytes, list.country), groupBefore);
        // Stays false until a group with items has been added. For lists K then VE, K's items are
        // built with false and VE's with true; an empty group leaves it unchanged.
        groupBefore = groupBefore || !group.empty();
        m_items.insert(m_items.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    }
    return true;
}

// The call areas are rebuilt from MULTIMETHOD at each tick. When there are none, the window
// switches itself off: CALLARRAYCHECKON becomes 0 and the timer stops. The close is queued, so it
// runs after the current call returns, from the constructor as well.
bool CheckWindow::callAreasNow()
{
    const Profile &p = m_station.profile;
    const QString method = p.read(p.read(keys::lastsetup::FKSECTION), keys::contestsetup::MULTIMETHOD);
    m_items = checks::callAreaItems(checks::callAreas(method));
    if (!m_items.empty())
        return true;
    Message_Box(QStringLiteral("No CallArray entry in contestsetup.ini - section"), QStringLiteral("Load CallArray File"));
    p.write(keys::setup::CALLARRAYCHECKON, u"0");
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    m_timer.stop();
    return false;
}

void CheckWindow::tick()
{
    if (m_station.profile.read(keys::setup::STOPTEVLOG) != 0)
        return;
    // A call-area window that has just found no areas does not paint.
    if (m_facts.kind == CheckKind::CallArray && !callAreasNow())
        return;
    refresh(false);
}

// guardedOnce runs the paint under the name "<timer>_Timer". A missing worked-multiplier file,
// shown by a negative modification time, shows m_fileBox and stops; the box is cleared once the
// file is back.
void CheckWindow::refresh(bool forced)
{
    guardedOnce(m_errorBox, ErrorStyle::Short, QString::fromUtf16(m_facts.timer) + QStringLiteral("_Timer"),
                Where::form(objectName()), [&] {
        if (!m_loaded)
            return;
        const Profile &p = m_station.profile;
        const QString file = workedFile();
        const QString path = m_station.folders.resolve(file);
        const qint64 time = fileModificationTime(path);
        if (time < 0) {
            m_fileBox.show(QStringLiteral("Load file %1 failed").arg(path), QString::fromUtf16(m_facts.loadTitle));
            return;
        }
        m_fileBox.clear();
        const QString band = p.read(keys::lastsetup::LASTBAND);
        // Call areas ignore forcing and repaint only when the file's time or the band changes.
        if (m_facts.kind == CheckKind::CallArray)
            forced = false;
        // The skip test comes before the state lists are read, so the state files are reread only
        // when a paint will follow.
        if (!forced && time == m_paintedTime && band == m_paintedBand)
            return;
        if (m_facts.kind == CheckKind::State && !stateItemsNow())
            return;
        // The time and band are recorded before painting, so a paint that throws inside the guard
        // is not retried until one of them changes.
        m_paintedTime = time;
        m_paintedBand = band;
        // When the facts give a fixed section, that section is read for every item; otherwise, for
        // states, the item's own section (the country prefix) is used. A missing value reads as
        // empty.
        const checks::WorkedLookup worked = [&](const QString &section, const QString &key) {
            return p.readFile(file, m_facts.section ? QStringView(m_facts.section) : QStringView(section), key, u"");
        };
        checks::Paint paint;
        if (m_facts.kind == CheckKind::CallArray)
            paint = checks::paintCallAreas(m_items, band, worked);
        else if (m_facts.kind == CheckKind::MultiList && m_items.empty())
            paint.runs.push_back({QStringLiteral("No multi list file available !"), checks::RunStyle::Plain});
        else
            paint = checks::paintItems(m_facts.kind, m_items, band, switches(), worked);
        write(paint);
        // The title is the TITLESO2R prefix, a space, and checkTitle with the number of items
        // written.
        setWindowTitle(p.read(keys::temp::TITLESO2R) + u' ' + checks::checkTitle(m_facts.kind, band, paint.shown));
    });
}

void CheckWindow::write(const checks::Paint &paint)
{
    m_view->clear();
    QTextCursor cursor(m_view->document());
    cursor.beginEditBlock();
    const QFont font = m_view->font();
    // The array follows RunStyle's order (Plain, WorkedHere, WorkedElsewhere, Needed), so
    // size_t(run.style) selects the matching format.
    const std::array<QTextCharFormat, 4> formats{formatOf(checks::RunStyle::Plain, font),
                                                 formatOf(checks::RunStyle::WorkedHere, font),
                                                 formatOf(checks::RunStyle::WorkedElsewhere, font),
                                                 formatOf(checks::RunStyle::Needed, font)};
    for (const checks::Run &run : paint.runs)
        cursor.insertText(run.text, formats[std::size_t(run.style)]);   // item texts are plain text
    cursor.endEditBlock();
    m_view->moveCursor(QTextCursor::Start);
    ++m_paints;
}

// Only switches that have a key are stored; the three DXCC display switches last only for this
// window's life. The forced refresh repaints even when the file and band are unchanged.
void CheckWindow::toggleSwitch(QAction *item)
{
    // The action has toggled itself: write its new state and repaint.
    for (const SwitchItem &s : kSwitchItems)
        if (s.kind == m_facts.kind && s.key && item->objectName() == QStringView(s.object))
            m_station.profile.write(*s.key, item->isChecked() ? u"1" : u"0");
    refresh(true);
    Host_To_Front(m_station.profile);
}

bool CheckWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every press on the text is consumed, so the view never gets a selection. The popup opens on
    // a right click only when the window has a popup rather than a menu bar.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::RightButton && m_menu && !m_menuBar)
            m_menu->popup(e->globalPosition().toPoint());
        Host_To_Front(m_station.profile);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CheckWindow::keyPressEvent(QKeyEvent *event)
{
    Key_To_Host(m_station.profile, virtualKeyFor(event->key()), modifierStateFor(event->modifiers()));
}

void CheckWindow::closeEvent(QCloseEvent *event)
{
    m_timer.stop();
    // Unlike the call check, the place is saved in any window state, and with an empty rectangle.
    const WindowPlaceKeys place(QString(), QStringLiteral("LASTSETUP"), QString::fromUtf16(m_facts.placeName), true, {});
    saveWindowPlace(this, m_station.profile, place);
    // Writes 0 to the window's SETUP/<NAME>ON switch.
    m_station.profile.write(m_facts.switchKey, u"0");
    event->accept();
}

void installCheckWindows(StationWindows &ui)
{
    // Each window is registered under its facts name. The kind is captured by value and ui by
    // reference, so ui must outlive the registry.
    for (const checks::CheckWindowFacts &facts : checks::kCheckWindows) {
        const CheckKind kind = facts.kind;
        ui.windows.registerWindow(QString::fromUtf16(facts.name), [&ui, kind] { return new CheckWindow(kind, ui.station); });
    }
}

} // namespace tev
