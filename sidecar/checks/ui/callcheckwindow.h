#pragma once
// CallCheck — Responsibilities: the call check beside the host's entry
// field: every known call that contains what the operator is typing (the
// "full" view A) and the calls that differ from it in one place (the "N+1"
// view A1), from the host's log and from the master file; a selection in
// either view is handed to the host. Searches again whenever the entry or
// the band changes (checked every 350 ms).
// Collaborations: the rules of callcheck.h; the worked calls of the station;
// TEMP/RXCALL, LASTSETUP/LASTBAND, TEMP/SELECTEDMASTERCALL and its settings
// in TEVLOG.INI; the status window MS while the master file loads.
#include "common/messagebox.h"
#include "sidecar/checks/callcheck.h"

#include <QTimer>
#include <QWidget>

class QAction;
class QMenu;
class QTextEdit;

namespace tev {

struct Station;
struct StationWindows;

class CallCheckWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CallCheckWindow(StationWindows &ui, QWidget *parent = nullptr);

    void RXCallholen_Timer();
    void Master_List_Load();
    void layOut();
    void toggleItem(QAction *item);

    QTextEdit *full() const { return m_full; }
    QTextEdit *n1() const { return m_n1; }
    QMenu *popup() const { return m_popup; }
    QAction *item(const QString &objectName) const;
    const checks::MasterList &master() const { return m_master; }
    int searches() const { return m_searches; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    checks::CallCheckOptions options() const;
    void showResult(const checks::CallCheckResult &result);

    StationWindows &m_ui;
    Station &m_station;
    QTextEdit *m_full, *m_n1;
    QMenu *m_popup;
    QAction *m_logSearch, *m_masterSearch, *m_fullSearch, *m_n1Search;
    QTimer m_timer;   // RXCallholen, 350 ms
    int m_searchLimit = 74;
    checks::MasterList m_master;
    checks::CallCheckState m_state;
    int m_searches = 0;
    ConditionBox m_errorBox;
};

// Command 6 opens the call check.
void installCallCheck(StationWindows &ui);

} // namespace tev
