#pragma once
// DXCCCheck, ZoneCheck, StateCheck, MultiListCheck, CallArrayCheck —
// Responsibilities: one of the five multiplier check windows: its items as
// short coloured runs in a rich-text view, repainted by its timer when the
// host's worked-multiplier file or the band changed, its display switches,
// its place and its switch key. The five differ only by the facts of
// kCheckWindows and by where their items come from.
// Collaborations: the rules of checkwindows.h; the worked-multiplier files
// through the profile; the country files, the state and multiplier list
// files; TEVLOG.INI for the switches and the place.
#include "common/messagebox.h"
#include "sidecar/checks/checkwindows.h"

#include <QTimer>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;
class QTextEdit;

namespace tev {

struct Station;
struct StationWindows;

class CheckWindow final : public QWidget {
    Q_OBJECT
public:
    CheckWindow(checks::CheckKind kind, Station &station, QWidget *parent = nullptr);

    // The timer's tick: nothing while SETUP/STOPTEVLOG is set, else a refresh.
    void tick();
    // The common refresh; forced: also when neither file nor band changed.
    void refresh(bool forced);
    // A switch item clicked (toggles it, writes its key, repaints at once).
    void toggleSwitch(QAction *item);

    QTextEdit *view() const { return m_view; }
    QMenu *switchMenu() const { return m_menu; }
    QAction *switchItem(const QString &objectName) const;
    int paints() const { return m_paints; }
    QTimer &timer() { return m_timer; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString workedFile() const;   // "Temp\<log base><extension>"
    void loadItems();             // the lists read when the window opens
    bool stateItemsNow();         // the states, read at every paint
    bool callAreasNow();          // the call areas, rebuilt at every tick
    void write(const checks::Paint &paint);
    checks::Switches switches() const;

    const checks::CheckWindowFacts &m_facts;
    Station &m_station;
    QTextEdit *m_view;
    QMenu *m_menu = nullptr;
    QMenuBar *m_menuBar = nullptr;
    std::vector<std::pair<QAction *, int>> m_switchItems;   // the item, its switch
    QTimer m_timer;
    std::vector<checks::CheckItem> m_items;
    bool m_loaded = false;
    qint64 m_paintedTime = -2;
    QString m_paintedBand;
    int m_paints = 0;
    ConditionBox m_fileBox, m_listBox, m_errorBox;
};

// Commands 10, 12, 8, 9 and 11 open the five windows.
void installCheckWindows(StationWindows &ui);

} // namespace tev
