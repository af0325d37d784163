#pragma once
// The windows of the log's exports and definitions: ADIFComment ("ADIF
// Export", command 4), ConDef ("Define Your Own Contest", command 17),
// CallKom ("Call Comments", command 5) and eqsl ("Online Logging",
// command 13).
#include "sidecar/exports/adif.h"
#include "sidecar/exports/owncontest.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tev {

struct Station;
struct StationWindows;

// ADIFComment — Responsibilities: the field switches, the comment and the
// from-date of the ADIF export; OK exports the log into the Adif folder.
class AdifComment final : public QWidget {
    Q_OBJECT
public:
    explicit AdifComment(StationWindows &ui, QWidget *parent = nullptr);
    // Log_konvertieren_ins_ADIF: true when the file was written.
    bool exportLog();
    QLineEdit *fromDate() const { return m_fromDate; }
    QLineEdit *comment() const { return m_comment; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    StationWindows &m_ui;
    Station &m_station;
    QLineEdit *m_comment, *m_fromDate;
    std::array<QCheckBox *, 12> m_switches{};
};

// ConDef — Responsibilities: one own contest per mode, shown from and
// saved to its section of contestsetup.ini.
class ConDef final : public QWidget {
    Q_OBJECT
public:
    explicit ConDef(StationWindows &ui, QWidget *parent = nullptr);
    void chooseMode(int mode);   // 0 SSB, 1 CW, 2 RTTY/PSK
    void save();
    QLineEdit *nameBox() const { return m_name; }
    QCheckBox *bandBox(int i) const { return m_bands[std::size_t(i)]; }
    QLineEdit *pointsBox(int i) const { return m_points[std::size_t(i)]; }
    QCheckBox *newDxccBox() const { return m_newDxcc; }
    QCheckBox *newZoneBox() const { return m_newZone; }
    QButtonGroup *exchangeOptions() const { return m_exchange; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QGroupBox *buildMisc();
    QGroupBox *buildScoring();
    void fill(const owncontest::OwnContest &c);
    owncontest::OwnContest shown() const;

    StationWindows &m_ui;
    Station &m_station;
    QString m_section;
    QButtonGroup *m_modes, *m_exchange;
    QLineEdit *m_name;
    std::array<QCheckBox *, 12> m_bands{};
    std::array<QLineEdit *, 3> m_points{};
    QCheckBox *m_cabrillo, *m_newDxcc, *m_newZone;
    QPushButton *m_save;
    QWidget *m_misc, *m_scoring;
    QTimer m_enable;
};

// CallKom — Responsibilities: every QSO of the log that carries a comment.
class CallKom final : public QWidget {
    Q_OBJECT
public:
    explicit CallKom(StationWindows &ui, QWidget *parent = nullptr);
    QPlainTextEdit *list() const { return m_list; }
    QLabel *count() const { return m_count; }

private:
    QPlainTextEdit *m_list;
    QLabel *m_count;
};

void installExportWindows(StationWindows &ui);

} // namespace tev
