#pragma once
// BandMap (BandMap2, BandMap3) — Responsibilities: one band's spots beside a
// frequency scale, around the transceiver's frequency or on a band from its
// menu; ageing, classification (new, worked, dupe, multiplier, CQ-RUN) and
// drawing; tuning the radio by a click on a spot or the scale; the pop-up
// items (delete, VFO 2, SO2R), the wheel zoom, the spot details.
// Collaborations: the band spot files (spotfiles.h); the callsign evaluation,
// the worked list and the multiplier tests; the Tuner; bandmap.ini SETUP<n>,
// SETUP and SPOT; so2r.ini TO-SUB.
#include "common/keys/key.h"
#include "common/ui/windowplace.h"
#include "sidecar/bandmap/bandmapgeometry.h"
#include "sidecar/bandmap/bandmapspots.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;

namespace tev {

struct Station;
struct StationWindows;
class Tuner;

class BandMap final : public QWidget {
    Q_OBJECT
public:
    // The station's files and spots, the radio to tune, and how its Options
    // open the setup of this map.
    BandMap(int number, Station &station, Tuner &tuner, std::function<void()> openSetup, QWidget *parent = nullptr);
    ~BandMap() override;

    static QString windowName(int number);   // "BandMap", "BandMap2", "BandMap3"

    // The hit list of the last drawing: label tops (twips) and spot lines.
    struct Hit {
        int labelY;
        QString line;
    };
    const std::vector<Hit> &hits() const { return m_hits; }
    const bandmap::Geometry &geometry() const { return m_geometry; }
    int redraws() const { return m_redraws; }
    QWidget *canvas() const { return m_canvas; }
    QMenu *popup() const { return m_popup; }
    double twipsPerPixel() const;

    // The steps, public for the timers' tests and the benchmark.
    void Timer1_Timer();
    void ZweiSek_Timer();
    void FrequenzUndBalkenAusgeben();
    void chooseBand(const QString &band);   // a band item
    void chooseTrxFrequency();
    void moveRange(int direction);          // Up (-1), Down (+1)
    void deleteSelectedSpot();
    void selectedToVfo2();
    void selectedToSo2r(bool withSpot);

    // Mouse on the drawing surface, in pixels of the canvas.
    void pressAt(QPoint pixel, Qt::MouseButton button);
    void moveAt(QPoint pixel);
    void wheel(int notches);   // notches of one wheel message

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString section() const;                 // "SETUP<n>"
    QString setting(const TextField &key) const;
    WindowPlaceKeys placeKeys() const;   // in this map's SETUP<n> of bandmap.ini
    void setCaption();
    void buildMenus();
    void startTimers();
    // The spots of the range, aged and judged, and the call handed to the
    // entry line: done before anything is drawn, which then only draws.
    void updateSpots();
    void FrequenzAnBalkenSchreiben(QPainter &p);
    void Spots_verarbeiten(QPainter &p);
    const Hit *hitAt(double yTwips) const;
    void writeFocus() const;
    void showDetails(const Hit &hit, QPoint pixel);

    const int m_number;
    Station &m_station;
    Tuner &m_tuner;
    std::function<void()> m_openSetup;
    QMenuBar *m_menuBar;
    QMenu *m_popup;
    QAction *m_trxFrequency;
    std::vector<std::pair<QAction *, QString>> m_bandActions;
    QAction *m_so2rSpot, *m_so2rFrequency;
    QToolButton *m_up, *m_down;
    QWidget *m_canvas;
    QLabel *m_updateSignal;
    QPointer<QWidget> m_details;
    QString m_detailsSpot;

    QTimer m_timer1;        // 350 ms: the change watch
    QTimer m_zweiSek;       // 1010 ms: settings and own spots
    QTimer m_hotText;       // 4000 ms: hides the spot details

    bandmap::Geometry m_geometry;
    bool m_followTrx = true;
    QString m_band;
    int m_width = 50;
    bool m_redraw = true;
    // A busy feed changes the band file many times a second: its spots are
    // drawn at most once a second (the first after a quiet second at once).
    bool m_spotsChanged = false;
    QElapsedTimer m_sinceDrawn;
    QString m_lastCentreText, m_lastBand, m_lastMode, m_lastWidths;
    std::uint64_t m_lastOwnRevision = 0;
    int m_lastMinute = -1, m_lastDisplaySum = -1;
    bool m_showDupe = true, m_showMulti = true, m_showNormal = true, m_callTakeover = false, m_spotInfo = true;
    int m_timeLimit = 60;
    std::vector<Hit> m_hits;
    bandmap::MapSpots m_onMap;   // what updateSpots found for the drawing
    QString m_selected;
    QPoint m_lastMouse{-1, -1};
    QImage m_image;         // what the window shows; redrawn only on a change
    // What m_image shows: a redraw that finds the same (a spot outside the
    // range changed, the same spot again) keeps the picture.
    struct Drawn {
        bandmap::Geometry geometry;
        bool followTrx = false;
        std::vector<bandmap::MapSpot> spots;
        bool operator==(const Drawn &) const = default;
    };
    std::optional<Drawn> m_drawn;
    int m_redraws = 0;
};

// Commands 14 to 16 open the three band maps.
void installBandMaps(StationWindows &ui);

} // namespace tev
