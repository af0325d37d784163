#pragma once
// MultiWin ("Multis Available") — Responsibilities: the recent spots of the
// contest bands the station can still use, needed multipliers in light blue
// and other workable stations in black, filtered by band and mode, with
// per-band counts in the boxes' captions; ageing the spots, removing the
// stations that became dupes; a click tunes the radio and offers the call to
// the host; the pop-up items (delete, VFO 2, SO2R), the spot details, the
// setup dialog, the compact view.
// Collaborations: the multiplier spot file Temp\multiwindow.ini that the
// cluster window fills; the rules of multiwin.h; the callsign evaluation,
// the worked list and the needed-multiplier tests; the Tuner; multiwin.ini.
#include "common/messagebox.h"
#include "sidecar/bandmap/multiwin.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace tev {

struct Station;
struct StationWindows;
class Tuner;
class WindowRegistry;
class ColourList;

class MultiWin final : public QWidget {
    Q_OBJECT
public:
    // The station's files and spots, the radio to tune, and the windows it
    // opens (its setup) and closes with it.
    MultiWin(Station &station, Tuner &tuner, WindowRegistry &windows, QWidget *parent = nullptr);
    ~MultiWin() override;

    // The steps, public for the tests and the benchmark.
    void ZweiSek_Timer();
    void Spots_verarbeiten();
    void boxClicked(QCheckBox *box);
    void pressAt(QPoint viewportPoint, Qt::MouseButton button);
    void moveAt(QPoint viewportPoint);
    void deleteSelectedSpot();
    void selectedToVfo2();
    void selectedToSo2r(bool withSpot);
    void toggleCompact();

    ColourList *list() const { return m_list; }
    QCheckBox *box(const QString &name) const;   // "MU20", "Q160", "CW" ...
    QLabel *bandLabel(int row) const { return m_bandLabels[std::size_t(row)]; }
    QMenu *popup() const { return m_popup; }
    QTimer &timer() { return m_zweiSek; }
    int passes() const { return m_passes; }
    bool compact() const { return m_compact; }
    QWidget *details() const { return m_details; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildSelectionArea();
    void buildPopup();
    multiwin::Boxes boxes() const;
    void layOut();
    QString spotFilePath() const;

    Station &m_station;
    Tuner &m_tuner;
    WindowRegistry &m_windows;
    QWidget *m_selectionArea;
    std::array<QCheckBox *, 6> m_multiBoxes{}, m_otherBoxes{};
    std::array<QLabel *, 6> m_bandLabels{};
    QCheckBox *m_ssb, *m_dig, *m_cw;
    ColourList *m_list;
    QPushButton *m_compactButton;
    QMenu *m_popup;
    QAction *m_so2rSpot, *m_so2rFrequency;
    QPointer<QWidget> m_details;
    QString m_detailsSpot;

    QTimer m_zweiSek;       // 2010 ms at the start, then 1011 ms
    QTimer m_hotText;       // SpotHotTextLoeschen, 4000 ms
    int m_startTicks = 0;   // the first eight ticks are skipped
    qint64 m_banFileTime = -2;
    bool m_spotsChanged = true;   // the multiplier file changed since the last pass
    int m_timeLimit = 60;
    bool m_spotInfo = true;
    bool m_pendingBoxChange = false, m_redraw = false, m_logChanged = false;
    bool m_compact = false;
    multiwin::Selection m_selected;
    int m_selectedRow = -1;
    QPoint m_lastMouse{-1, -1};
    int m_passes = 0;
    ConditionBox m_errorBox;   // a pass that keeps failing shows its box once
};

// Command 20 opens the multiplier window.
void installMultiWin(StationWindows &ui);

} // namespace tev
