/*
 * The band map window. Every 350 ms Timer1 checks what has changed: the radio's frequency or band
 * while following the TRX, the minute, or the shown band's spots, the last at most once a second.
 * On a change it rebuilds the geometry and asks spotsOnMap for the spots in range. The off-screen
 * image is repainted only when the drawn state differs from the last one. ZweiSek rereads the
 * settings from the profile section SETUP<n> about once a second. Mouse presses are mapped to the
 * 300-unit surface and to twips: left of the bar they tune the scale, right of it they select a
 * spot by its label.
 */
#include "sidecar/bandmap/ui/bandmap.h"

#include "common/errors.h"
#include "common/folders.h"
#include "common/keys/bandmap.h"
#include "common/keys/cwptt.h"
#include "common/keys/lastsetup.h"
#include "common/keys/network.h"
#include "common/keys/so2r.h"
#include "common/keys/trx.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/ui/palette.h"
#include "common/ui/wheelcapture.h"
#include "common/ui/windowplace.h"
#include "common/utilities.h"
#include "sidecar/bandmap/bandmapspots.h"
#include "sidecar/bandmap/ui/bandmapsetup.h"
#include "sidecar/bandmap/ui/spotdetails.h"
#include "sidecar/callsign/evaluation.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/callsign/multipliers.h"
#include "sidecar/callsign/worked.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/spots/spotfiles.h"
#include "sidecar/spots/spotstore.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

// Timer1 draws nothing while this file has no modification time, that is, while
// fileModificationTime returns a negative value.
const QString kSettingsFile = QStringLiteral("bandmap.ini");
constexpr qint64 kSpotsDrawnMs = 1000;   // a changed band file is drawn at most this often

// The host's time; without a valid one, the clock's.
int minutesOf(const QString &hhmm)
{
    // Uses the host's ACTUAL-UTC text when minuteOfDay can read it; otherwise the minute of the
    // day comes from the UTC clock.
    if (const auto m = minuteOfDay(hhmm))
        return *m;
    const QTime t = QDateTime::currentDateTimeUtc().time();
    return t.hour() * 60 + t.minute();
}

// The drawing surface: shows the band map's picture and nothing else.
class Surface final : public QWidget {
public:
    // Mouse tracking lets move events reach BandMap::moveAt through the event filter without a
    // button held. The image is drawn from (0, 0) at the canvas size, so Qt does not clear the
    // background first.
    explicit Surface(const QImage &image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    // This is a reference to the window's image, so an image that FrequenzUndBalkenAusgeben
    // replaces is painted on the next paint event. The window's image must outlive this surface.
    const QImage &m_image;
};

} // namespace

QString BandMap::windowName(int number)
{
    // Map 1 is "BandMap", maps 2 and 3 are "BandMap2" and "BandMap3". These names are both the
    // object names and the keys under which installBandMaps registers the windows.
    return number == 1 ? QStringLiteral("BandMap") : QStringLiteral("BandMap%1").arg(number);
}

BandMap::BandMap(int number, Station &station, Tuner &tuner, std::function<void()> openSetup, QWidget *parent)
    : QWidget(parent, Qt::Window), m_number(number), m_station(station), m_tuner(tuner), m_openSetup(std::move(openSetup)), m_menuBar(new QMenuBar(this)),
      m_popup(new QMenu(this)), m_up(new QToolButton(this)), m_down(new QToolButton(this)),
      m_canvas(new Surface(m_image, this)), m_updateSignal(new QLabel(m_canvas))
{
    setObjectName(windowName(number));
    setFont(QFont(QStringLiteral("MS Sans Serif Tev"), 8));
    resize(137, 356);   // 2055 by 5340 twips at 96 DPI

    // Must run before the lines below, which use m_trxFrequency, m_so2rSpot and m_so2rFrequency,
    // pointers that only buildMenus sets.
    buildMenus();

    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setFixedSize(18, 18);
    m_down->setFixedSize(18, 18);
    // The up arrow calls moveRange(-1), which lowers the centre by a fifth of the width; at 50 kHz
    // the step is 10 kHz.
    connect(m_up, &QToolButton::clicked, this, [this] { moveRange(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { moveRange(+1); });
    // A 6-pixel yellow mark that FrequenzUndBalkenAusgeben shows and the next Timer1 tick hides,
    // so it stays up for about 350 ms after each drawing.
    m_updateSignal->setFixedSize(6, 6);
    m_updateSignal->setStyleSheet(QStringLiteral("background: yellow;"));
    m_updateSignal->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_canvas, 1);
    // Presses and moves on the canvas reach pressAt and moveAt through eventFilter.
    m_canvas->installEventFilter(this);
    // A turn of one notch away from the operator widens, any other narrows.
    new WheelCapture(m_canvas, [this](int steps, Qt::KeyboardModifiers, QPoint) { wheel(steps); });

    // Open: settings and place, "TRX Frequency", the SO2R items, the log.
    restoreWindowPlace(this, station.profile, placeKeys());
    // The window opens following the radio. The arrows stay hidden because they only move the
    // range of a band chosen in the menu.
    m_trxFrequency->setChecked(true);
    m_up->hide();
    m_down->hide();
    // A nonzero SO2R value marks the second station of a pair. selectedToSo2r also returns early
    // in that case, so the hidden items would do nothing anyway.
    if (station.profile.read(keys::network::SO2R) != 0) {   // the second station of an SO2R pair
        m_so2rSpot->setVisible(false);
        m_so2rFrequency->setVisible(false);
    }
    // This is only a starting width: the call to ZweiSek_Timer below may replace it with the width
    // of the current mode.
    m_width = bandmap::validWidth(setting(keys::bandmap::WIDTH_KHZ_CW).toInt());
    m_timeLimit = setting(keys::bandmap::TIMELIMIT).toInt();
    if (m_timeLimit < 10 || m_timeLimit > 500)
        m_timeLimit = 60;
    // Marks map n as open in the profile; closeEvent writes "0" back.
    station.profile.write(keys::bandmap::MAP_n_RUNNING, number, u"1");
    writeFocus();
    Call_Files_Load(m_station);
    setCaption();

    startTimers();
    // One run before the first tick, so the settings apply from the start.
    ZweiSek_Timer();
    Host_To_Front(station.profile);
}

// The Setup menu (options, "TRX Frequency", the bands) and the spots' popup.
void BandMap::buildMenus()
{
    QMenu *setup = m_menuBar->addMenu(QStringLiteral("Setup"));
    setup->addAction(QStringLiteral("Options"), this, [this] {
        guarded(ErrorStyle::Short, u"Options_Click", Where::text(QStringLiteral("BandMap")), [this] {
            m_openSetup();
        });
    });
    setup->addSeparator();
    m_trxFrequency = setup->addAction(QStringLiteral("TRX Frequency"), this, &BandMap::chooseTrxFrequency);
    m_trxFrequency->setCheckable(true);
    // Each of these names must have a band item, because bandItem's result is dereferenced without
    // a check.
    for (const char *band : {"70", "2", "6", "10", "12", "15", "17", "20", "30", "40", "80", "160"}) {
        const QString name = QLatin1String(band);
        QAction *a = setup->addAction(name == u"70" ? QStringLiteral("70 cm") : name + QStringLiteral(" m"), this,
                                      [this, name] { chooseBand(name); });
        a->setCheckable(true);
        a->setObjectName(QLatin1String(bandmap::bandItem(name)->item));
        // The action and band name are kept in pairs, so chooseBand can find an action by its band
        // and ZweiSek_Timer can tell whether any band is checked.
        m_bandActions.emplace_back(a, name);
    }

    m_popup->addAction(QStringLiteral("Delete Spot"), this, &BandMap::deleteSelectedSpot);
    m_popup->addAction(QStringLiteral("Set Frequency in VFO 2"), this, &BandMap::selectedToVfo2);
    m_popup->addSeparator();
    m_so2rSpot = m_popup->addAction(QStringLiteral("Set Spot on SO2R TRX 2"), this, [this] { selectedToSo2r(true); });
    m_so2rFrequency = m_popup->addAction(QStringLiteral("Set Frequency on SO2R TRX 2"), this, [this] { selectedToSo2r(false); });
}

// Timer1 draws when something changed, ZweiSek follows the settings, the
// hot text closes the details of a spot.
void BandMap::startTimers()
{
    m_timer1.setInterval(350);
    m_zweiSek.setInterval(1010);
    m_hotText.setInterval(4000);
    connect(&m_timer1, &QTimer::timeout, this, &BandMap::Timer1_Timer);
    connect(&m_zweiSek, &QTimer::timeout, this, &BandMap::ZweiSek_Timer);
    // Closes the spot details four seconds after showDetails last restarted this timer. Nothing
    // else stops it, so later timeouts only close an already closed popup again.
    connect(&m_hotText, &QTimer::timeout, this, [this] {
        if (m_details)
            m_details->close();
        m_detailsSpot.clear();
    });
    m_timer1.start();
    m_zweiSek.start();
    // A change of the band shown (a spot, the ageing, the host's own) is
    // drawn at the next tick a second after the last drawing.
    connect(&m_station.spots, &SpotStore::bandChanged, this, [this](const QString &band) {
        if (band == m_band)
            m_spotsChanged = true;
    });
}

BandMap::~BandMap()
{
    // The details popup is created without a parent in showDetails, so it is closed here
    // explicitly.
    if (m_details)
        m_details->close();
}

// For example, "SETUP2" for map 2; every setting of this map is read from this section.
QString BandMap::section() const { return QStringLiteral("SETUP%1").arg(m_number); }

WindowPlaceKeys BandMap::placeKeys() const { return {keys::bandmap::BANDMAP, section(), true, QRect(0, 0, 2000, 6500)}; }

QString BandMap::setting(const TextField &key) const { return m_station.profile.read(section(), key); }

double BandMap::twipsPerPixel() const { return tev::twipsPerPixel(this); }

void BandMap::writeFocus() const
{
    m_station.profile.write(keys::bandmap::FOCUS, m_number);
}

void BandMap::setCaption()
{
    const bandmap::BandItem *item = bandmap::bandItem(m_band);
    // Gives, for example, "TRX BandMap 1" while following the radio or when the band has no item;
    // otherwise the item's caption followed by the number.
    const QString text = m_followTrx || !item ? QStringLiteral("TRX BandMap ") : QLatin1String(item->caption);
    setWindowTitle(m_station.host.titlePrefix + text + QString::number(m_number));
}

void BandMap::ZweiSek_Timer()
{
    guarded(ErrorStyle::Short, u"ZweiSek_Timer", Where::text(QStringLiteral("BandMap")), [&] {
        const Profile &p = m_station.profile;
        // While CW keying is active (CW_ACTIV is 1), this run does nothing.
        if (p.read(keys::cwptt::CW_ACTIV) == 1)
            return;
        const bool anyBand = std::any_of(m_bandActions.begin(), m_bandActions.end(),
                                         [](const auto &b) { return b.first->isChecked(); });
        // With neither "TRX Frequency" nor any band checked, which happens after the user unchecks
        // the checked entry, the map goes back to following the radio.
        if (!m_trxFrequency->isChecked() && !anyBand) {
            m_trxFrequency->setChecked(true);
            m_followTrx = true;
            setCaption();
        }
        m_showDupe = setting(keys::bandmap::SHOWDUPE) == u"1";
        m_showMulti = setting(keys::bandmap::SHOWMULTI) == u"1";
        m_showNormal = setting(keys::bandmap::SHOWNORMAL) == u"1";
        const int sum = int(m_showDupe) + int(m_showMulti) + int(m_showNormal);
        const QString cw = setting(keys::bandmap::WIDTH_KHZ_CW), ssb = setting(keys::bandmap::WIDTH_KHZ_SSB);
        m_timeLimit = setting(keys::bandmap::TIMELIMIT).toInt();
        m_callTakeover = setting(keys::bandmap::CALLTAKEOVERFROMBANDMAP) == u"1";
        m_spotInfo = setting(keys::bandmap::SPOTINFO).toInt() != 0;

        const QString mode = p.read(keys::lastsetup::LASTMODE);
        if (mode != m_lastMode || cw + u'|' + ssb != m_lastWidths || sum != m_lastDisplaySum) {
            // In CW the CW width is used; in any other mode the SSB width. validWidth turns a
            // value outside 10 to 500 into 50.
            m_width = bandmap::validWidth((mode == u"CW" ? cw : ssb).toInt());
            m_lastMode = mode;
            m_lastWidths = cw + u'|' + ssb;
            m_lastDisplaySum = sum;
            FrequenzUndBalkenAusgeben();
        }
        if (const std::uint64_t own = p.revision(spots::kOwnSpotFile); own != m_lastOwnRevision) {
            m_station.spots.takeOwnSpots();
            m_lastOwnRevision = p.revision(spots::kOwnSpotFile);
        }
    });
}

void BandMap::Timer1_Timer()
{
    guarded(ErrorStyle::Short, u"Timer1_Timer", Where::text(QStringLiteral("BandMap")), [&] {
        // Hidden on every tick, so the yellow mark only shows when a drawing happened within the
        // last tick.
        m_updateSignal->hide();
        const Profile &p = m_station.profile;
        if (p.read(keys::cwptt::CW_ACTIV) == 1)
            return;
        if (fileModificationTime(m_station.folders.resolve(kSettingsFile)) < 0)
            return;
        if (m_followTrx) {
            const QString centreText = p.read(keys::lastsetup::LASTFREQUENCY);
            // LASTFREQUENCY is in MHz: "14.025" becomes 14025 kHz. A centre outside the drawable
            // ranges leaves the previous centre in place.
            const double mhz = textNumber(centreText);
            if (bandmap::centreDrawable(mhz * 1000))   // a centre in the band plan, or none
                m_geometry.centre = mhz * 1000;
            const QString band = p.read(keys::lastsetup::LASTBAND);
            if (centreText != m_lastCentreText || band != m_band) {
                m_lastCentreText = centreText;
                m_band = band;
                m_redraw = true;
            }
        }
        // A change of minute on the local clock redraws, so fresh marks and aged-out spots are
        // updated.
        const int minute = QTime::currentTime().minute();
        if (minute != m_lastMinute) {
            m_lastMinute = minute;
            m_redraw = true;
        }
        if (m_spotsChanged && (!m_sinceDrawn.isValid() || m_sinceDrawn.elapsed() >= kSpotsDrawnMs))
            m_redraw = true;
        // If the centre is not drawable, m_redraw stays set and the drawing waits for a tick with
        // a drawable centre.
        if (m_redraw && bandmap::centreDrawable(m_geometry.centre))
            FrequenzUndBalkenAusgeben();
    });
}

void BandMap::FrequenzUndBalkenAusgeben()
{
    guarded(ErrorStyle::Short, u"FrequenzUndBalkenAusgeben", Where::text(QStringLiteral("BandMap")), [&] {
        m_updateSignal->show();
        const double tpp = twipsPerPixel();
        // Clamped to at least 1 by 1 so the image and geometry are never empty.
        const QSize size = m_canvas->size().expandedTo(QSize(1, 1));
        // Height in twips is pixels times twips per pixel: 300 px at 15 twips per pixel gives
        // 4500.
        m_geometry = bandmap::geometryFor(m_geometry.centre, m_width, int(std::lround(size.height() * tpp)));
        if (m_image.size() != size) {
            m_image = QImage(size, QImage::Format_RGB32);
            // Clearing the last drawn state makes the comparison below fail, so a resized image is
            // always painted.
            m_drawn.reset();
        }
        // Runs on every call, even when nothing is painted, so a takeover call is written again
        // each time.
        updateSpots();
        Drawn now{m_geometry, m_followTrx, m_onMap.spots};
        // Paints only when the geometry, the follow mode or the spot list differ from the last
        // drawing; otherwise the old image stays.
        if (now != m_drawn) {
            QPainter painter(&m_image);
            FrequenzAnBalkenSchreiben(painter);
            Spots_verarbeiten(painter);
            m_drawn = std::move(now);
            m_canvas->update();
        }
        // Clears both flags and starts the one-second gap that m_spotsChanged has to wait for.
        m_redraw = m_spotsChanged = false;
        m_sinceDrawn.start();
        ++m_redraws;
    });
}

void BandMap::FrequenzAnBalkenSchreiben(QPainter &p)
{
    const double tpp = twipsPerPixel();
    // Surface units are scaled to the image width. At 150 px, one unit is 0.5 px and the bar at
    // 118 lands at 59 px.
    const double xScale = double(m_image.width()) / bandmap::kSurfaceWidth;
    auto px = [&](double units) { return units * xScale; };
    auto py = [&](double twips) { return twips / tpp; };
    p.fillRect(m_image.rect(), Qt::white);
    p.setPen(QPen(standardColour(4), 4));
    p.drawLine(QPointF(px(bandmap::kBarX), 0), QPointF(px(bandmap::kBarX), m_image.height()));
    const bandmap::Geometry &g = m_geometry;
    if (m_followTrx) {
        // The arrow points at mid-height plus one kHz (U twips), with a half height of H/50. For H
        // 4500 and U 90: m is 2340, and the arrow runs from 2250 to 2430 twips at x 88 with its
        // tip at x 108.
        const double m = g.unit + g.height / 2.0;
        p.setPen(QPen(standardColour(12), 3));
        const QPointF tip(px(108), py(m));
        p.drawLine(QPointF(px(88), py(m - g.height / 50.0)), QPointF(px(88), py(m + g.height / 50.0)));
        p.drawLine(QPointF(px(88), py(m - g.height / 50.0)), tip);
        p.drawLine(QPointF(px(88), py(m + g.height / 50.0)), tip);
    }
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    const QFontMetrics metrics(font);
    p.setPen(QPen(Qt::black, 1));
    for (const bandmap::Tick &t : bandmap::scaleTicks(g)) {
        const double y = py(t.y);
        // Each tick runs leftward from the bar by its length. The label at x 5 is raised by half
        // the ascent so that it centres on the tick.
        p.drawLine(QPointF(px(bandmap::kBarX - t.length), y), QPointF(px(bandmap::kBarX), y));
        if (t.label)
            p.drawText(QPointF(px(5), y + metrics.ascent() / 2.0 - 1), QString::number(*t.label));
    }
}

void BandMap::updateSpots()
{
    const Profile &prof = m_station.profile;
    const bandmap::Geometry &g = m_geometry;
    const int now = minutesOf(prof.read(keys::lastsetup::ACTUAL_UTC));
    // The call files are reloaded before any spot is judged.
    Call_Files_Load(m_station);
    const MultiplierContext context = multiplierContext(m_station);
    bandmap::MapView view;
    view.lower = g.lower;
    view.width = g.width;
    view.centre = g.centre;
    view.now = now;
    view.contestBand = m_station.host.band.contains(m_band);
    view.callTakeover = m_callTakeover;
    view.ownCall = m_station.settings.callsign;
    view.show = {m_showNormal, m_showMulti, m_showDupe};
    // Calls are upper-cased before being judged. The multiplier test captures context by
    // reference; it is only used inside the spotsOnMap call below, while context is alive.
    const bandmap::SpotJudge judge{
        // Calls as a node sent them, perhaps in lower case.
        [this](const QString &call) { return Call_Worked_Status(m_station, call.toUpper(), m_band); },
        [&](const QString &call, const QString &shown) {
            return neededMultipliers(context, SpotValues::of(shown, m_band, RufzeichenAuswerten(m_station, call.toUpper()))).any();
        }};
    m_onMap = bandmap::spotsOnMap(m_station.spots.live(m_band, now, m_timeLimit), view, judge);
    // Written only when some spot lies near the centre; otherwise whatever SPOT_CALL held before
    // is left unchanged.
    if (m_onMap.takeover)
        prof.write(keys::bandmap::SPOT_CALL, *m_onMap.takeover);
}

void BandMap::Spots_verarbeiten(QPainter &p)
{
    const double tpp = twipsPerPixel();
    const double xScale = double(m_image.width()) / bandmap::kSurfaceWidth;
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // The label height h in twips is the height of the bounding box of "WWW" converted from
    // pixels.
    const double h = metrics.boundingRect(QStringLiteral("WWW")).height() * tpp;
    const bandmap::Geometry &g = m_geometry;
    const int c0 = bandmap::SpotKorrekturBerechnen(g.width, g.unit);
    m_hits.clear();
    std::vector<double> ys;   // where each spot's frequency is on the scale
    ys.reserve(m_onMap.spots.size());
    for (const bandmap::MapSpot &spot : m_onMap.spots)
        ys.push_back(c0 + g.unit * (spot.kHz - g.lower));
    const std::vector<double> labels = bandmap::labelPositions(ys, h);
    for (std::size_t i = 0; i < m_onMap.spots.size(); ++i) {
        const bandmap::MapSpot &spot = m_onMap.spots[i];
        p.setPen(QPen(standardColour(spots::bandMapColour(spot.kind)), 1));
        // labels[i] is the label's top, so the baseline is placed one ascent below it.
        p.drawText(QPointF(bandmap::kLabelX * xScale, labels[i] / tpp + metrics.ascent()), spot.shown);
        // The leader runs from x 123 at the spot's frequency to x 163 at its label, both at half
        // the label height.
        p.drawLine(QPointF(123 * xScale, (ys[i] + h / 2) / tpp), QPointF(163 * xScale, (labels[i] + h / 2) / tpp));
        // A hit keeps the label's top in twips, which hitAt tests clicks and moves against.
        m_hits.push_back({int(std::lround(labels[i])), spot.line});
    }
}

const BandMap::Hit *BandMap::hitAt(double y) const
{
    for (const Hit &hit : m_hits)
        if (hit.labelY + 10 < y && y < hit.labelY + 150)
            return &hit;
    return nullptr;
}

void BandMap::pressAt(QPoint pixel, Qt::MouseButton button)
{
    writeFocus();
    guarded(ErrorStyle::Short, u"Form_MouseDown", Where::text(QStringLiteral("BandMap")), [&] {
        const double tpp = twipsPerPixel();
        // The pixel x is converted to surface units; max(1, …) avoids a division by a zero width.
        const double x = pixel.x() * double(bandmap::kSurfaceWidth) / std::max(1, m_canvas->width());
        const double y = pixel.y() * tpp;
        // The selection is cleared first, so a click that misses every label leaves nothing for
        // the popup actions to act on.
        m_selected.clear();
        if (x > bandmap::kBarX)
            if (const Hit *hit = hitAt(y))
                m_selected = hit->line;
        const Profile &p = m_station.profile;
        // A right click right of the bar opens the popup even with nothing selected; the delete
        // and VFO 2 actions then return without doing anything.
        if (button == Qt::RightButton && x > bandmap::kBarX) {
            m_popup->popup(m_canvas->mapToGlobal(pixel));
        } else if (button == Qt::LeftButton && x > bandmap::kBarX && !m_selected.isEmpty()) {
            // On the low bands the frequency text gets a leading "0" before it is stored and
            // tuned.
            const QString frequency = bandmap::spotFrequencyText(spots::frequencyText(m_selected), m_band);
            p.write(keys::bandmap::SPOT_SPOT, m_selected);
            p.write(keys::bandmap::SPOT_CALL, spots::dxCall(m_selected));
            p.write(keys::bandmap::SPOT_FREQUENCY, frequency);
            m_tuner.tune(frequency, 1);
        } else if (button == Qt::LeftButton && x < bandmap::kBarX) {
            // For L 14000, U 90 and y 945: 14000 + 10.5 = 14010.5, minus 1 gives 14009.5. An empty
            // result tunes nothing.
            const QString f = bandmap::scaleFrequency(m_geometry, y);
            if (!f.isEmpty()) {
                p.write(keys::bandmap::SPOT_FREQUENCY, bandmap::lowBand(m_band) ? u'0' + f : f);
                m_tuner.tune(bandmap::scaleRequest(f, m_band), 1);
                p.write(keys::trx::TEV_TRXCONTROL_SETFREQUENCY, bandmap::scaleSetFrequency(f, m_band));
            }
        }
        // Every press, whatever it hit, ends by bringing the host to the front.
        Host_To_Front(p);
    });
}

void BandMap::moveAt(QPoint pixel)
{
    writeFocus();
    // Focus is written even when spot info is off or the pointer has not moved.
    if (!m_spotInfo || pixel == m_lastMouse)
        return;
    m_lastMouse = pixel;
    guarded(ErrorStyle::Short, u"Form_MouseMove", Where::text(QStringLiteral("BandMap")), [&] {
        const double x = pixel.x() * double(bandmap::kSurfaceWidth) / std::max(1, m_canvas->width());
        const Hit *hit = x > bandmap::kBarX && !m_hits.empty() ? hitAt(pixel.y() * twipsPerPixel()) : nullptr;
        if (!hit) {
            if (m_details)
                m_details->close();
            m_detailsSpot.clear();
        } else if (hit->line != m_detailsSpot) {
            showDetails(*hit, pixel);
        }
    });
}

void BandMap::showDetails(const Hit &hit, QPoint pixel)
{
    // Stopping and then starting the timer restarts the four-second count.
    m_hotText.stop();
    m_detailsSpot = hit.line;
    const CallsignInfo info = RufzeichenAuswerten(m_station, spots::dxCall(hit.line).toUpper());
    // An existing popup is reused as long as it still exists and is a SpotDetails.
    auto *details = m_details ? qobject_cast<SpotDetails *>(m_details.data()) : nullptr;
    if (!details) {
        details = new SpotDetails;
        m_details = details;
    }
    details->setTexts(spotDetailsText(hit.line, m_station.settings.callsign), info.Beam + QStringLiteral("  ") + info.Distance,
                      info.LaenderName);
    const QPoint topLeft = m_canvas->mapToGlobal(pixel);
    // The popup is placed two of its own heights above the pointer.
    details->move(topLeft.x(), topLeft.y() - 2 * details->height());
    details->show();
    m_hotText.start();
    Host_To_Front(m_station.profile);
}

void BandMap::wheel(int notches)
{
    // The wheel widens or narrows the band map that has the focus, in the
    // radio's mode, from the width that map has now.
    const Profile &p = m_station.profile;
    // The section comes from FOCUS, so the wheel changes whichever map last had the pointer or a
    // click, not necessarily this one.
    const QString section = QStringLiteral("SETUP") + p.readText(keys::bandmap::FOCUS);
    const TextField &key = p.read(keys::lastsetup::LASTMODE) == u"CW" ? keys::bandmap::WIDTH_KHZ_CW : keys::bandmap::WIDTH_KHZ_SSB;
    // Exactly one notch (1) widens; any other count, including −1 or 2, narrows. ZweiSek_Timer
    // then sees the new width text and redraws.
    const int width = bandmap::wheelWidth(bandmap::validWidth(p.read(section, key).toInt()), notches == 1);
    p.write(section, key, QString::number(width));
}

void BandMap::chooseTrxFrequency()
{
    // The action has already toggled when this runs, so unchecked here means it was checked
    // before.
    if (!m_trxFrequency->isChecked()) {   // it was checked: unchecked now, re-checked by the next refresh
        Host_To_Front(m_station.profile);
        return;
    }
    for (auto &[action, band] : m_bandActions)
        action->setChecked(false);
    m_followTrx = true;
    m_redraw = true;
    m_up->hide();
    m_down->hide();
    setCaption();
    Host_To_Front(m_station.profile);
}

void BandMap::chooseBand(const QString &band)
{
    QAction *chosen = nullptr;
    for (auto &[action, name] : m_bandActions)
        if (name == band)
            chosen = action;
    // As with "TRX Frequency": an action that is unchecked now was the checked band, and it is
    // left for ZweiSek_Timer to handle.
    if (chosen && !chosen->isChecked()) {   // it was checked: now unchecked
        Host_To_Front(m_station.profile);
        return;
    }
    for (auto &[action, name] : m_bandActions)
        action->setChecked(name == band);
    m_trxFrequency->setChecked(false);
    m_followTrx = false;
    m_up->show();
    m_down->show();
    const bandmap::BandItem *item = bandmap::bandItem(band);
    const QString mode = m_station.profile.read(keys::lastsetup::LASTMODE);
    // The centre is the mode's range start plus half the width: a CW start of 14000 with W 50
    // gives 14025.
    const int start = mode == u"CW" ? item->cw : mode == u"SSB" ? item->ssb : item->other;
    m_band = band;
    m_geometry.centre = start + m_width / 2.0;
    FrequenzUndBalkenAusgeben();
    setCaption();
    Host_To_Front(m_station.profile);
}

void BandMap::moveRange(int direction)
{
    // One step is a fifth of the width: 10 kHz at W 50.
    m_geometry.centre += direction * m_width / 5.0;
    FrequenzUndBalkenAusgeben();
    Host_To_Front(m_station.profile);
}

void BandMap::deleteSelectedSpot()
{
    if (!m_selected.isEmpty())
        m_station.spots.remove(m_band, m_selected);
}

void BandMap::selectedToVfo2()
{
    if (m_selected.isEmpty())
        return;
    m_tuner.tune(bandmap::spotFrequencyText(spots::frequencyText(m_selected), m_band), 2);
}

void BandMap::selectedToSo2r(bool withSpot)
{
    // Only the first station of a pair hands spots to the second.
    if (m_station.profile.read(keys::network::SO2R) != 0)
        return;
    const QString frequency = spots::frequencyText(m_selected), call = spots::dxCall(m_selected);
    // Only the frequency is required; the call is also required when the spot itself is handed
    // over.
    if (frequency.isEmpty() || (withSpot && call.isEmpty()))
        return;
    spots::handToSecondRadio(m_station.profile, bandmap::spotFrequencyText(frequency, m_band), call, withSpot);
}

bool BandMap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *e = static_cast<QMouseEvent *>(event);
            // The press is consumed here, so the canvas never receives it.
            pressAt(e->position().toPoint(), e->button());
            return true;
        }
        case QEvent::MouseMove:
            moveAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // Moves are passed on after moveAt has handled them.
            return false;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BandMap::keyPressEvent(QKeyEvent *event)
{
    // Key presses are passed to the host as its key and modifier codes.
    Key_To_Host(m_station.profile, virtualKeyFor(event->key()), modifierStateFor(event->modifiers()));
}

void BandMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    m_updateSignal->move(0, 0);
    m_updateSignal->hide();
    // The up arrow goes to the top right below the menu bar, the down arrow to the bottom right.
    m_up->move(width() - m_up->width(), m_menuBar->height());
    m_down->move(width() - m_down->width(), height() - m_down->height());
    m_up->raise();
    m_down->raise();
    m_redraw = true;
    // Redraws at once, so the image matches the new size without waiting for a tick.
    Timer1_Timer();
}

void BandMap::closeEvent(QCloseEvent *event)
{
    saveWindowPlace(this, m_station.profile, placeKeys());
    m_station.profile.write(keys::bandmap::MAP_n_RUNNING, m_number, u"0");
    if (m_details)
        m_details->close();
    Host_To_Front(m_station.profile);
    event->accept();
}

void installBandMaps(StationWindows &ui)
{
    // Registers maps 1 to 3, each with n captured by value. ui is captured by reference and must
    // outlive the windows.
    for (int n = 1; n <= 3; ++n)
        ui.windows.registerWindow(BandMap::windowName(n), [&ui, n] {
            return new BandMap(n, ui.station, ui.tuner(),
                               [&ui, n] { (new BandMapSetup(n, ui.station, mmttyShade(ui)))->show(); });
        });
    ui.windows.registerWindow(QStringLiteral("BandMapSetup1"), [&ui] {
        // "BandMapSetup1" opens the setup of the focused map, whatever its number.
        const int focus = ui.station.profile.read(keys::bandmap::FOCUS);
        return new BandMapSetup(focus, ui.station, mmttyShade(ui));
    });
}

} // namespace tev
