/*
 * Copies tool window places between each window's own profile keys and the window-setup file the
 * host names, and hangs the file commands on host codes. kPlaced gives each window its key file,
 * section and name, and own turns an entry into WindowPlaceKeys. Saving writes each visible
 * window's place into the setup file. Loading copies the setup file's edge keys into each window's
 * own keys and then moves the visible windows.
 */
#include "sidecar/core/windowsets.h"

#include "common/folders.h"
#include "common/profile.h"
#include "common/ui/windowplace.h"
#include "sidecar/core/stationwindows.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace tev {

namespace {

// Each window with a place: its own file ("" TEVLOG.INI), section and key
// name, whether it has a size, and its fallback place in twips.
struct PlacedWindow {
    const char16_t *window, *file, *section, *name;
    bool resizable;
    QRect fallback;
};
const PlacedWindow kPlaced[] = {
    {u"BandMap", u"bandmap.ini", u"SETUP1", u"BANDMAP", true, {0, 0, 2000, 6500}},
    {u"BandMap2", u"bandmap.ini", u"SETUP2", u"BANDMAP", true, {0, 0, 2000, 6500}},
    {u"BandMap3", u"bandmap.ini", u"SETUP3", u"BANDMAP", true, {0, 0, 2000, 6500}},
    {u"CallArrayCheck", u"", u"LASTSETUP", u"CALLARRAYCHECK", true, {0, 0, 2000, 2000}},
    {u"CallCheck", u"", u"LASTSETUP", u"CALLCHECK", true, {0, 0, 2500, 2500}},
    {u"DXCCCheck", u"", u"LASTSETUP", u"DXCCCHECK", true, {0, 0, 2500, 2500}},
    {u"eqsl", u"", u"LASTSETUP", u"EQSL", true, {0, 0, 2000, 2000}},
    {u"MultiListCheck", u"", u"LASTSETUP", u"MULTILISTCHECK", true, {0, 0, 2000, 2000}},
    {u"MultiWin", u"multiwin.ini", u"SETUP", u"MULTIWIN", true, {0, 0, 2000, 6500}},
    {u"NetTalk", u"", u"LASTSETUP", u"NETTALK", true, {0, 0, 2500, 2500}},
    {u"PR_Form", u"", u"LASTSETUP", u"PRCHECK", true, {0, 0, 8000, 5000}},
    {u"StateCheck", u"", u"LASTSETUP", u"STATECHECK", true, {0, 0, 2000, 2000}},
    {u"TRXFilterControl", u"", u"TRX", u"FilterControl", false, {0, 0, 0, 0}},
    {u"ZoneCheck", u"", u"LASTSETUP", u"ZONECHECK", true, {0, 0, 2000, 2000}},
    {u"Tevdigi", u"tevdigi.ini", u"SETUP", u"TEVDIGI", true, {0, 0, 0, 0}},
};

WindowPlaceKeys own(const PlacedWindow &w, const QWidget *window)
{
    QRect fallback = w.fallback;
    // Tevdigi's fallback is half the screen. A 1920 by 1080 screen at 15 twips per pixel gives 960
    // times 15, which is 14400 wide, and 8100 high; without a window, the primary screen and 15
    // twips per pixel are used.
    if (QString::fromUtf16(w.window) == u"Tevdigi") {
        // Half the screen, in twips.
        const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
        const double tpp = window ? twipsPerPixel(window) : 15.0;
        if (screen)
            fallback = QRect(0, 0, int(screen->size().width() / 2 * tpp), int(screen->size().height() / 2 * tpp));
    }
    return {QString::fromUtf16(w.file), QString::fromUtf16(w.section), QString::fromUtf16(w.name), w.resizable, fallback};
}

// The edge suffixes are in key order; windows without a size use only the first two, TOP and LEFT.
const char16_t *const kEdges[] = {u".TOP", u".LEFT", u".HEIGHT", u".WIDTH"};

} // namespace

QString windowSetupFile(const StationWindows &ui)
{
    // An empty or blank name means there is no setup file, and both commands then do nothing.
    const QString named = ui.station.profile.read(u"TEMP", u"WINDOWSETUPINIFILE", u"").trimmed();
    if (named.isEmpty())
        return {};
    return ui.station.folders.resolve(named);
}

void SaveWindowsSetupAs(StationWindows &ui)
{
    const QString file = windowSetupFile(ui);
    if (file.isEmpty())
        return;
    for (const PlacedWindow &w : kPlaced) {
        const QWidget *window = ui.windows.window(QStringView(w.window));
        // Hidden or never-opened windows are skipped and keep whatever the setup file already
        // holds for them.
        if (!window || !window->isVisible())
            continue;
        WindowPlaceKeys keys = own(w, window);
        keys.file = file;   // an absolute path: written as it stands
        saveWindowPlace(window, ui.station.profile, keys);
    }
    // The profile writes are flushed once, after all windows have been handled.
    Profile::flush();
}

void LoadWindowsSetup(StationWindows &ui)
{
    const QString file = windowSetupFile(ui);
    if (file.isEmpty())
        return;
    const Profile &p = ui.station.profile;
    for (const PlacedWindow &w : kPlaced) {
        // Only PR_Form reads defaults: 0, 0, 5000 and 8000 for top, left, height and width, so it
        // always gets a place. For the other windows a missing key reads empty, and their own key
        // is left as it is.
        const bool cluster = QString::fromUtf16(w.window) == u"PR_Form";
        const char16_t *const clusterDefaults[] = {u"0", u"0", u"5000", u"8000"};
        const WindowPlaceKeys target = own(w, nullptr);
        for (int e = 0; e < (w.resizable ? 4 : 2); ++e) {
            const QString key = QString::fromUtf16(w.name) + QString::fromUtf16(kEdges[e]);
            const QString value = p.readFile(file, QString::fromUtf16(w.section), key, cluster ? clusterDefaults[e] : u"");
            if (value.isEmpty())
                continue;
            // An empty own file means the main TEVLOG.INI profile.
            if (target.file.isEmpty())
                p.write(target.section, key, value);
            else
                p.writeFile(target.file, target.section, key, value);
        }
        if (QWidget *window = ui.windows.window(QStringView(w.window)); window && window->isVisible()) {
            restoreWindowPlace(window, p, own(w, window));
            // The nested loop runs the event queue for 100 ms after each move, before the next
            // window is placed.
            QEventLoop wait;
            QTimer::singleShot(100, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    Profile::flush();
}

} // namespace tev

#include "common/errors.h"
#include "sidecar/core/statusmessages.h"
#include "sidecar/station/housekeeping.h"

namespace tev {

// Codes 1, 2 and 25 report progress through the status window and hide it when the work returns;
// code 26 saves the window set inside guarded, and code 27 loads it.
void installHousekeeping(StationWindows &ui)
{
    auto note = [&ui](const QString &text) { statusShow(ui, text); };
    ui.commandActions[1] = [&ui, note] {
        guarded(ErrorStyle::Short, u"Sub Dateien_in_die_richtigen_Verzeichnisse_verschieben", Where::text(QStringLiteral("Form Befehle")),
                [&] { Dateien_in_die_richtigen_Verzeichnisse_verschieben(ui.station.folders, note); });
        statusHide(ui);
    };
    ui.commandActions[2] = [&ui, note] {
        Network_Files_Delete(ui.station.folders, note);
        statusHide(ui);
    };
    ui.commandActions[25] = [&ui, note] {
        guarded(ErrorStyle::Long, u"SO2Rdateien_einrichten", Where::module(QStringLiteral("Befehle")),
                [&] { SO2Rdateien_einrichten(ui.station.folders, note); });
        statusHide(ui);
    };
    ui.commandActions[26] = [&ui] {
        guarded(ErrorStyle::Short, u"SaveWindowsSetupAs", Where::text(QStringLiteral("Befehle")), [&] { SaveWindowsSetupAs(ui); });
    };
    ui.commandActions[27] = [&ui] { LoadWindowsSetup(ui); };
}

} // namespace tev
