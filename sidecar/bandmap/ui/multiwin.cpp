/*
 * The "Multis Available" window lists multiplier spots and counts them per band. About once a
 * second ZweiSek_Timer checks the time limit, the log's .ban file, the spot store's change signal
 * and pending box clicks. When any of them changed, Spots_verarbeiten reads the SPOT slots of the
 * multiplier file, has multiwin::Spots_verarbeiten age and judge them, clears the slots that pass
 * reports, and fills the list and the box captions. A left click writes the spot to the profile
 * and tunes the radio, a right click opens the popup, and hovering shows the spot's details for
 * four seconds. Flags such as m_redraw, m_spotsChanged and m_pendingBoxChange carry changes from
 * the events to the next timer tick.
 */
#include "sidecar/bandmap/ui/multiwin.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/lastsetup.h"
#include "common/keys/multiwin.h"
#include "common/keys/network.h"
#include "common/keys/setup.h"
#include "common/logfile.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/colourlist.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/bandmap/ui/multiwinsetup.h"
#include "sidecar/bandmap/ui/spotdetails.h"
#include "sidecar/callsign/evaluation.h"
#include "sidecar/callsign/worked.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/spots/spotstore.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

namespace {

// Sizes are in twips and converted per screen; at 15 twips a pixel the window is 2190 / 15 = 146
// pixels wide and at least 3000 / 15 = 200 pixels high.
constexpr int kWidthTwips = 2190, kMinHeightTwips = 3000;
constexpr int kCallColumnPixels = 55;   // left of it a click is on the frequency

WindowPlaceKeys placeKeys() { return {keys::multiwin::MULTIWIN, {}, true, QRect(0, 0, 2000, 6500)}; }

// The fallback "1" means a box whose key is absent from the file starts checked, because the boxes
// compare against "0".
QString setting(const Profile &p, const QString &key, const char16_t *fallback = u"1")
{
    return p.readFile(keys::multiwin::kFile, keys::multiwin::kSetup, key, fallback);
}

// The time limit as the refresh takes it: as stored; no number or none at all counts as 60.
int storedTimeLimit(const Profile &p)
{
    const int limit = profileInt(p.read(keys::multiwin::TIMELIMIT));
    return limit > 0 ? limit : 60;
}

} // namespace

MultiWin::MultiWin(Station &station, Tuner &tuner, WindowRegistry &windows, QWidget *parent)
    : QWidget(parent, Qt::Window), m_station(station), m_tuner(tuner), m_windows(windows), m_selectionArea(new QWidget(this)),
      m_list(new ColourList(this, spots::kMultiplierKeys)), m_compactButton(new QPushButton(QStringLiteral("<>"), this)),
      m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("MultiWin"));
    setFont(QFont(QStringLiteral("MS Sans Serif Tev"), 8));
    const Profile &p = m_station.profile;

    // The boxes must exist before layOut reads the area's size hint and before any pass reads them
    // through boxes().
    buildSelectionArea();

    m_list->setObjectName(QStringLiteral("MultiWinList"));
    m_list->setFont(QFont(QStringLiteral("Courier New Tev"), 9));
    m_list->setFollowNewest(false);
    // The row index the list reports is dropped; pressAt works out the row again from the point.
    connect(m_list, &ColourList::linePressed, this,
            [this](int, Qt::MouseButton button, QPoint at) { pressAt(at, button); });
    connect(m_list, &ColourList::mouseMovedTo, this, &MultiWin::moveAt);
    m_compactButton->setObjectName(QStringLiteral("AnsichtKleiner"));
    m_compactButton->setFixedSize(24, 18);
    connect(m_compactButton, &QPushButton::clicked, this, &MultiWin::toggleCompact);

    buildPopup();

    // Open: the list empty, the settings, the place, the caption.
    int limit = profileInt(p.read(keys::multiwin::TIMELIMIT));
    // At opening any value outside 10 to 500 counts as 60, while storedTimeLimit in the timer
    // takes any positive value. A stored 5 is therefore 60 here and 5 after the first checked
    // tick, and that change forces a redraw.
    m_timeLimit = limit < 10 || limit > 500 ? 60 : limit;
    m_spotInfo = p.read(keys::multiwin::SPOTINFO).toInt() != 0;
    const double tpp = twipsPerPixel(this);
    setFixedWidth(int(kWidthTwips / tpp));
    setMinimumHeight(int(kMinHeightTwips / tpp));
    restoreWindowPlace(this, p, placeKeys());
    setWindowTitle(m_station.host.titlePrefix + QStringLiteral("Multis Available"));
    if (p.read(keys::network::SO2R) != 0) {   // the second station of an SO2R pair
        m_so2rSpot->setVisible(false);
        m_so2rFrequency->setVisible(false);
    }
    layOut();

    // The first tick comes after 2010 ms, and from then on ZweiSek_Timer sets 1011 ms. Counting
    // m_startTicks up from 0 skips eight ticks, so the first real check comes at about 2010 + 8 ×
    // 1011 = 10098 ms.
    m_zweiSek.setInterval(2010);
    m_hotText.setInterval(4000);
    connect(&m_zweiSek, &QTimer::timeout, this, &MultiWin::ZweiSek_Timer);
    connect(&m_hotText, &QTimer::timeout, this, [this] {
        if (m_details)
            m_details->close();
        m_detailsSpot.clear();
    });
    m_zweiSek.start();
    // The signal only sets a flag; the redraw waits for the next checked tick.
    connect(&m_station.spots, &SpotStore::multipliersChanged, this, [this] { m_spotsChanged = true; });
    Host_To_Front(p);
}

// The selection area: a multiplier box, the band and a QSO box a band, the modes.
void MultiWin::buildSelectionArea()
{
    auto *grid = new QGridLayout(m_selectionArea);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(0);
    auto *multis = new QLabel(QStringLiteral("Multis"), m_selectionArea);
    multis->setObjectName(QStringLiteral("MultisText"));
    multis->setStyleSheet(QStringLiteral("color: blue;"));
    auto *qsos = new QLabel(QStringLiteral("QSOs"), m_selectionArea);
    qsos->setObjectName(QStringLiteral("QSOsText"));
    auto *set = new QPushButton(QStringLiteral("Set"), m_selectionArea);
    set->setObjectName(QStringLiteral("Sete"));
    set->setFixedWidth(30);
    connect(set, &QPushButton::clicked, this, [this] { m_windows.open(u"MultiWinSetup"); });
    grid->addWidget(multis, 0, 0);
    grid->addWidget(set, 0, 1, Qt::AlignHCenter);
    grid->addWidget(qsos, 0, 2);
    // The "key" property carries the profile key, so boxClicked can store any box without knowing
    // which box it is.
    auto makeBox = [this](const QString &name, const QString &key, const QString &caption) {
        auto *box = new QCheckBox(caption, m_selectionArea);
        box->setObjectName(name);
        box->setProperty("key", key);
        box->setChecked(setting(m_station.profile, key) != u"0");
        // clicked fires only on user clicks, not on the setChecked above, so opening the window
        // writes nothing back.
        connect(box, &QCheckBox::clicked, this, [this, box] { boxClicked(box); });
        return box;
    };
    // Row 0 holds the headings; each band takes row r + 1 with its multiplier box, its label and
    // its QSO box. A pass later replaces the caption "0" with the counts.
    for (std::size_t r = 0; r < multiwin::kBands.size(); ++r) {
        const QString band = QString::fromUtf16(multiwin::kBands[r]);
        m_multiBoxes[r] = makeBox(QStringLiteral("MU") + band, QStringLiteral("SHOWMULTI-") + band, QStringLiteral("0"));
        m_multiBoxes[r]->setStyleSheet(QStringLiteral("color: blue;"));
        m_bandLabels[r] = new QLabel(band, m_selectionArea);
        m_bandLabels[r]->setObjectName(u'M' + band);
        m_bandLabels[r]->setAlignment(Qt::AlignCenter);
        m_bandLabels[r]->setAutoFillBackground(true);
        m_otherBoxes[r] = makeBox(QStringLiteral("Q") + band, QStringLiteral("SHOWQSO-") + band, QStringLiteral("0"));
        grid->addWidget(m_multiBoxes[r], int(r) + 1, 0);
        grid->addWidget(m_bandLabels[r], int(r) + 1, 1);
        grid->addWidget(m_otherBoxes[r], int(r) + 1, 2);
    }
    m_ssb = makeBox(QStringLiteral("SSB"), QStringLiteral("SSB"), QStringLiteral("SSB"));
    m_dig = makeBox(QStringLiteral("Dig"), QStringLiteral("DIG"), QStringLiteral("Digi"));
    m_cw = makeBox(QStringLiteral("CW"), QStringLiteral("CW"), QStringLiteral("CW"));
    grid->addWidget(m_ssb, 7, 0);
    grid->addWidget(m_dig, 7, 1);
    grid->addWidget(m_cw, 7, 2);
}

// The spots' popup: delete, to VFO 2, to the SO2R pair's second radio.
void MultiWin::buildPopup()
{
    m_popup->setObjectName(QStringLiteral("popRechteMaustaste"));
    m_popup->addAction(QStringLiteral("Delete Spot"), this, &MultiWin::deleteSelectedSpot)->setObjectName(QStringLiteral("DeleteSpot"));
    m_popup->addAction(QStringLiteral("Frequency in VFO 2"), this, &MultiWin::selectedToVfo2)->setObjectName(QStringLiteral("FreqVFO2"));
    m_popup->addSeparator();
    m_so2rSpot = m_popup->addAction(QStringLiteral("Set Spot on SO2R TRX 2"), this, [this] { selectedToSo2r(true); });
    m_so2rSpot->setObjectName(QStringLiteral("SetSpotTRX2"));
    m_so2rFrequency = m_popup->addAction(QStringLiteral("Set Frequency on SO2R TRX 2"), this, [this] { selectedToSo2r(false); });
    m_so2rFrequency->setObjectName(QStringLiteral("SetFreqTRX2"));
}

MultiWin::~MultiWin()
{
    if (m_details)
        m_details->close();
}

// Finds a box by object name, such as "MU" or "Q" followed by a band, or "SSB", "Dig" or "CW".
QCheckBox *MultiWin::box(const QString &name) const { return m_selectionArea->findChild<QCheckBox *>(name); }

QString MultiWin::spotFilePath() const { return m_station.folders.resolve(spots::kMultiplierFile); }

// Takes the current ticks of all boxes, and each pass filters with this copy.
multiwin::Boxes MultiWin::boxes() const
{
    multiwin::Boxes b;
    for (std::size_t r = 0; r < b.multi.size(); ++r) {
        b.multi[r] = m_multiBoxes[r]->isChecked();
        b.other[r] = m_otherBoxes[r]->isChecked();
    }
    b.ssb = m_ssb->isChecked();
    b.dig = m_dig->isChecked();
    b.cw = m_cw->isChecked();
    return b;
}

void MultiWin::ZweiSek_Timer()
{
    m_zweiSek.setInterval(1011);
    if (m_startTicks < 8) {
        ++m_startTicks;
        return;
    }
    try {
        const Profile &p = m_station.profile;
        const int limit = storedTimeLimit(p);
        m_spotInfo = p.read(keys::multiwin::SPOTINFO).toInt() != 0;
        // The change flags are turned into m_redraw and cleared only while the multiplier spot
        // file exists; until a tick finds the file, they stay pending.
        if (fileModificationTime(spotFilePath()) >= 0) {
            // The .ban file sits in the temp folder and takes the log file's base name; a new
            // modification time of this file counts as a change of the log.
            const QString ban = m_station.folders.TempPath + LogBase(m_station.host.logFile) + QStringLiteral(".ban");
            const qint64 banTime = fileModificationTime(resolvePath(ban));
            // m_logChanged is true only for the pass of the tick that saw the .ban file's time
            // change.
            m_logChanged = false;
            if (limit != m_timeLimit || m_spotsChanged || m_pendingBoxChange)
                m_redraw = true;
            if (banTime >= 0 && banTime != m_banFileTime) {
                m_redraw = true;
                m_logChanged = true;
            }
            m_timeLimit = limit;
            m_spotsChanged = false;
            // A missing .ban file keeps the last known time, so a file that comes back unchanged
            // does not cause a redraw.
            if (banTime >= 0)
                m_banFileTime = banTime;
            m_pendingBoxChange = false;
        }
        const QString current = p.read(keys::lastsetup::LASTBAND);
        for (std::size_t r = 0; r < m_bandLabels.size(); ++r) {
            QPalette pal = m_bandLabels[r]->palette();
            // The label of the band in LASTBAND turns pale yellow; all others take the window's
            // button colour.
            pal.setColor(QPalette::Window, current == QStringView(multiwin::kBands[r]) ? QColor(255, 255, 128)
                                                                                     : palette().color(QPalette::Button));
            m_bandLabels[r]->setPalette(pal);
        }
        if (m_redraw)
            Spots_verarbeiten();
    } catch (...) {
        // The watch ends silently; the next tick tries again.
    }
}

void MultiWin::Spots_verarbeiten()
{
    guardedOnce(m_errorBox, ErrorStyle::Short, u"Spots_verarbeiten", Where::form(QStringLiteral("MultiWin")), [&] {
        const Profile &p = m_station.profile;
        multiwin::PassSettings settings;
        settings.now = minuteOfDay(p.read(keys::lastsetup::ACTUAL_UTC));   // none: nothing ages
        settings.timeLimit = m_timeLimit;
        settings.logChanged = m_logChanged;
        settings.boxes = boxes();
        Call_Files_Load(m_station);
        const MultiplierContext context = multiplierContext(m_station);
        // The judge gives the pass two lookups per call and band: the worked status, and a
        // verdict. The verdict's needed is set only when the contest mode counts the spot and some
        // multiplier of the context, built once per pass, is still open.
        const multiwin::Judge judge{
            [this](const QString &call, const QString &band) { return Call_Worked_Status(m_station, call, band); },
            [&](const QString &call, const QString &band) {
                const SpotValues v = SpotValues::of(call, band, RufzeichenAuswerten(m_station, call));
                multiwin::Verdict verdict;
                verdict.counts = multiwin::ContestAbhaengig_SpotPruefen(m_station.host.contestMode,
                                                                        m_station.host.dxccSum, v);
                verdict.needed = verdict.counts && neededMultipliers(context, v).any();
                return verdict;
            }};
        // The slot keys are used from index 1, so values[0] holds the slot of keys[1] and so on.
        const auto &keys = spots::slotKeys();
        std::array<QString, spots::kMultiplierKeys> values;
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = p.readFile(spots::kMultiplierFile, u"SPOT", keys[k + 1], u"");
        const multiwin::Pass pass = multiwin::Spots_verarbeiten(values, settings, judge);
        // Only what is still as we saw it: the cluster may have moved a newer spot in.
        if (!pass.cleared.empty())
            p.clearFileKeysIfUnchanged(spots::kMultiplierFile, u"SPOT", pass.cleared);

        // The list is rebuilt from scratch and the selection is restored by row number, so when
        // lines shift the highlight stays on the same row, not on the same spot.
        m_list->clearList();
        for (const QString &line : pass.lines)
            m_list->addItem(line);
        m_list->setSelected(m_selectedRow);
        for (std::size_t r = 0; r < m_multiBoxes.size(); ++r) {
            m_multiBoxes[r]->setText(QString::number(pass.counts.multi[r]));
            m_otherBoxes[r]->setText(QString::number(pass.counts.other[r]));
        }
        m_station.spots.multipliersSeen();   // our own clearing is no change
        // The flags are cleared only at the end, so a pass that stops early leaves m_redraw set
        // for the next tick.
        m_spotsChanged = false;
        m_redraw = false;
        ++m_passes;
    });
}

void MultiWin::boxClicked(QCheckBox *box)
{
    m_station.profile.writeFile(keys::multiwin::kFile, keys::multiwin::kSetup, box->property("key").toString(),
                                box->isChecked() ? u"1" : u"0");
    // Clicks in a row lead to one redraw, a second after the last of them.
    m_zweiSek.start(1011);
    // The next checked tick sees this flag and redraws with the new ticks.
    m_pendingBoxChange = true;
}

void MultiWin::pressAt(QPoint at, Qt::MouseButton button)
{
    guarded(ErrorStyle::Short, u"MultiWinList_MouseDown", Where::form(QStringLiteral("MultiWin")), [&] {
        const Profile &p = m_station.profile;
        const QStringList &lines = m_list->lines();
        const int row = m_list->rowAt(at);
        // A click on an empty list or below the last line changes nothing, and the previous
        // selection stays.
        if (lines.isEmpty() || row < 0 || row >= lines.size())
            return;
        m_selectedRow = row;
        m_selected = multiwin::selectionOf(lines[row]);
        if (button == Qt::LeftButton) {
            // For example, a click at x = 40 writes only the frequency, and one at x = 60 writes
            // the call as well.
            if (at.x() > kCallColumnPixels)   // on the call, not on the frequency
                p.write(keys::multiwin::SPOT_CALL, m_selected.call);
            p.write(keys::multiwin::SPOT_FREQUENCY, multiwin::spotFrequency(m_selected.frequency, m_selected.band));
            const QString tune = multiwin::tuneText(m_selected.frequency, m_selected.band);
            // An empty tune text tunes nothing, but the frequency key above is still written.
            if (!tune.isEmpty())
                m_tuner.tune(tune, 1);
            m_list->setSelected(row);
        } else if (button == Qt::RightButton) {
            // A right click selects the row without tuning, so the popup's actions work on this
            // spot.
            m_popup->popup(m_list->viewport()->mapToGlobal(at));
        }
        Host_To_Front(p);
    });
}

void MultiWin::moveAt(QPoint at)
{
    // With spot info off, or the pointer still at the same point, nothing is looked up.
    if (!m_spotInfo || at == m_lastMouse)
        return;
    m_lastMouse = at;
    guarded(ErrorStyle::Short, u"MultiWinList_MouseMove", Where::form(QStringLiteral("MultiWin")), [&] {
        const QStringList &lines = m_list->lines();
        const int row = m_list->rowAt(at);
        QString entry;
        if (row >= 0 && row < lines.size()) {
            m_selectedRow = row;
            const multiwin::Selection s = multiwin::selectionOf(lines[row]);
            const auto &keys = spots::slotKeys();
            // The loop stops at the first slot that has the same call and frequency as the row.
            for (int k = 1; k <= spots::kMultiplierKeys && entry.isEmpty(); ++k) {
                const QString v = m_station.profile.readFile(spots::kMultiplierFile, u"SPOT", keys[std::size_t(k)], u"");
                if (multiwin::sameSpot(v, s.call, s.frequency))
                    entry = v;
            }
        }
        if (entry.isEmpty()) {
            if (m_details)
                m_details->close();
            m_detailsSpot.clear();
            return;
        }
        // Moving within the same spot keeps the window and its running timer, so the details close
        // four seconds after they first appeared.
        if (entry == m_detailsSpot)
            return;
        m_hotText.stop();
        m_detailsSpot = entry;
        const QString spot = entry.sliced(2);   // without the colour code
        const CallsignInfo info = RufzeichenAuswerten(m_station, spots::dxCall(spot).toUpper());
        // m_details is a QPointer, so it becomes null once the details window is deleted, and a
        // new one is then made.
        auto *details = m_details ? qobject_cast<SpotDetails *>(m_details.data()) : nullptr;
        if (!details) {
            details = new SpotDetails;
            m_details = details;
        }
        details->setTexts(spotDetailsText(spot, m_station.settings.callsign),
                          info.Beam + QStringLiteral("  ") + info.Distance, info.LaenderName);
        const QPoint pointer = m_list->viewport()->mapToGlobal(at);
        details->move(pointer.x() + 12, pointer.y() + 12);   // beside the pointer, not under it
        details->show();
        m_hotText.start();
        Host_To_Front(m_station.profile);
    });
}

void MultiWin::deleteSelectedSpot()
{
    // With neither a call nor a frequency selected, nothing is deleted.
    if (m_selected.call.isEmpty() && m_selected.frequency.isEmpty())
        return;
    const Profile &p = m_station.profile;
    const auto &keys = spots::slotKeys();
    std::vector<std::pair<QString, QString>> emptied;
    // Every matching slot is emptied, not only the first, and all of them go in a single write.
    for (int k = 1; k <= spots::kMultiplierKeys; ++k) {
        const QString v = p.readFile(spots::kMultiplierFile, u"SPOT", keys[std::size_t(k)], u"");
        if (multiwin::sameSpot(v, m_selected.call, m_selected.frequency))
            emptied.emplace_back(keys[std::size_t(k)], QString());
    }
    if (!emptied.empty())
        p.writeFileKeys(spots::kMultiplierFile, u"SPOT", emptied);
}

void MultiWin::selectedToVfo2()
{
    if (m_selected.frequency.isEmpty())
        return;
    // VFO 2 needs only a frequency; a spot without a call is tuned as well.
    m_tuner.tune(multiwin::spotFrequency(m_selected.frequency, m_selected.band), 2);
}

void MultiWin::selectedToSo2r(bool withSpot)
{
    // Only the first station of a pair hands spots to the second, also when
    // NETWORK/SO2R was set after the window opened.
    if (m_station.profile.read(keys::network::SO2R) != 0)
        return;
    // Handing over the spot needs a call; handing over the frequency alone needs only a frequency.
    if (m_selected.frequency.isEmpty() || (withSpot && m_selected.call.isEmpty()))
        return;
    spots::handToSecondRadio(m_station.profile, multiwin::spotFrequency(m_selected.frequency, m_selected.band),
                             m_selected.call, withSpot);
}

void MultiWin::toggleCompact()
{
    m_compact = !m_compact;
    layOut();
}

// Compact mode hides the selection area and gives its height to the list. std::max keeps the list
// height at 0 when the window is shorter than the area plus the button.
void MultiWin::layOut()
{
    const int w = width(), h = height();
    m_selectionArea->setVisible(!m_compact);
    int top = 0;
    if (!m_compact) {
        m_selectionArea->setGeometry(0, 0, w, m_selectionArea->sizeHint().height());
        top = m_selectionArea->height();
    }
    const int bottom = m_compactButton->height();
    m_list->setGeometry(0, top, w, std::max(0, h - top - bottom));
    m_compactButton->move(0, h - bottom);
}

void MultiWin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A minimized window has no size worth laying out, so neither layout nor a tick runs.
    if (isMinimized())
        return;
    layOut();
    // A resize runs a tick at once; during the start-up count it only counts, so the first check
    // comes sooner.
    ZweiSek_Timer();
}

void MultiWin::keyPressEvent(QKeyEvent *event)
{
    // Keys typed in this window go to the host as virtual keys with their modifier state.
    Key_To_Host(m_station.profile, virtualKeyFor(event->key()), modifierStateFor(event->modifiers()));
}

void MultiWin::closeEvent(QCloseEvent *event)
{
    m_zweiSek.stop();
    saveWindowPlace(this, m_station.profile, placeKeys());
    // Closing marks the multiplier window as off in the setup and closes its setup window, the
    // "MS" window and any open details.
    m_station.profile.write(keys::setup::AVAILABLEMULTION, u"0");
    Host_To_Front(m_station.profile);
    m_windows.close(u"MultiWinSetup");
    m_windows.close(u"MS");
    if (m_details)
        m_details->close();
    event->accept();
}

void installMultiWin(StationWindows &ui)
{
    // The window is made only when first opened by name; each factory takes the station through ui
    // when it is called.
    ui.windows.registerWindow(QStringLiteral("MultiWin"), [&ui] { return new MultiWin(ui.station, ui.tuner(), ui.windows); });
    ui.windows.registerWindow(QStringLiteral("MultiWinSetup"), [&ui] { return new MultiWinSetup(ui.station.profile); });
}

} // namespace tev
