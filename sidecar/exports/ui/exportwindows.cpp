/*
 * Builds three tool windows (the ADIF export dialog, the own contest editor and the Call Comments
 * list) and registers them, together with the eQSL and net talk windows, under their object names.
 * AdifComment and ConDef hide the MMTTY window when they are built and show it again in
 * closeEvent. ConDef works in the order chooseMode, read, fill, and then shown, save: nothing can
 * be edited or saved until a mode picks the section.
 */
#include "sidecar/exports/ui/exportwindows.h"

#include "common/folders.h"
#include "common/keys/temp.h"
#include "common/language.h"
#include "common/logfile.h"
#include "common/messagebox.h"
#include "common/platform/host.h"
#include "common/profile.h"
#include "common/textlines.h"
#include "common/ui/windowplace.h"
#include "sidecar/core/stationwindows.h"
#include "sidecar/core/statusmessages.h"
#include "sidecar/exports/ui/eqslwindow.h"
#include "sidecar/exports/ui/nettalk.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tev {

namespace {

// A language text from section TEXT, keyed by the number, or the fallback when the language has
// none.
QString text(const Station &s, int n, const QString &fallback)
{
    return Language_Text(s.profile, u"TEXT", QString::number(n), fallback);
}

QString logPath(const Station &s)
{
    // With no LOGFILE set, the path is empty. Callers check for that and resolve the path
    // themselves.
    const QString base = LogBase(s.profile.read(u"LASTSETUP", u"LOGFILE", u""));
    return base.isEmpty() ? QString() : s.folders.LogPath + base + QStringLiteral(".log");
}

} // namespace

// The start date defaults to 01.01.2007 and is replaced by the log's first QSO date when the log
// exists and that date reads as an ADIF date.
AdifComment::AdifComment(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station), m_comment(new QLineEdit(this)),
      m_fromDate(new QLineEdit(QStringLiteral("01.01.2007"), this))
{
    setObjectName(QStringLiteral("ADIFComment"));
    MMTTYSichtbar(m_ui, false);
    setWindowTitle(m_station.host.titlePrefix + text(m_station, 301, QStringLiteral("ADIF Export")));
    m_comment->setObjectName(QStringLiteral("Text"));
    m_fromDate->setObjectName(QStringLiteral("AbDatum"));
    // The twelve field switches, all on.
    const std::array<std::pair<const char *, QString>, 12> switches{{
        {"Frequency", text(m_station, 65, QStringLiteral("Frequency"))},
        {"ITUZone", QStringLiteral("ITU-Zone")},
        {"QTH", QStringLiteral("QTH")},
        {"Continent", text(m_station, 99, QStringLiteral("Continent"))},
        {"USVEState", QStringLiteral("US/VE-State")},
        {"IOTA", QStringLiteral("IOTA")},
        {"Exchange", text(m_station, 339, QStringLiteral("Contest Exchange"))},
        {"CQZone", QStringLiteral("CQ-Zone")},
        {"NameX", text(m_station, 39, QStringLiteral("Name"))},
        {"WPX", QStringLiteral("WPX")},
        {"DOK", QStringLiteral("German DOK")},
        {"Locator", QStringLiteral("Locator")},
    }};
    auto *grid = new QGridLayout;
    // Three switches per row: switch 7 goes to row 2, column 1.
    for (std::size_t i = 0; i < switches.size(); ++i) {
        auto *box = new QCheckBox(switches[i].second, this);
        box->setObjectName(QLatin1String(switches[i].first));
        box->setChecked(true);
        // m_switches keeps the order of the list above, and exportLog maps it by index onto its
        // on[] array, so the two orders must match.
        m_switches[i] = box;
        grid->addWidget(box, int(i / 3), int(i % 3));
    }
    auto *ok = new QPushButton(text(m_station, 19, QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    // The dialog closes only after a successful export; after a failure it stays open with its
    // settings.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (exportLog())
            close();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text(m_station, 302, QStringLiteral("Enter here a Comment for all QSO's, e.g. 'CQWW Contest'")), this));
    layout->addWidget(m_comment);
    layout->addLayout(grid);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(text(m_station, 352, QStringLiteral("From Date (DD.MM.YYYY):")), this));
    dateRow->addWidget(m_fromDate);
    layout->addLayout(dateRow);
    layout->addWidget(ok);
    centreOnScreen(this);

    // The date of the log's first QSO.
    if (const QString path = logPath(m_station); !path.isEmpty())
        if (const auto lines = readTextLines(resolvePath(path)); lines && lines->size() > kLogHeaderLines)
            if (const QString d = logField((*lines)[kLogHeaderLines], LogField::Date).trimmed(); !adif::adifDate(d).isEmpty())
                m_fromDate->setText(d);
}

bool AdifComment::exportLog()
{
    const QString base = LogBase(m_station.profile.read(u"LASTSETUP", u"LOGFILE", u""));
    // This is checked again here because the log may have changed since the window opened.
    if (base.isEmpty()) {
        Message_Box(QStringLiteral("No log file is open: nothing exported."), QStringLiteral("ADIF-Export"));
        return false;
    }
    const QString log = resolvePath(m_station.folders.LogPath + base + QStringLiteral(".log"));
    const QString adi = resolvePath(m_station.folders.AdifPath + base + QStringLiteral(".adi"));
    adif::ExportOptions o;
    // The same order as the switch list: on[i] receives the state of m_switches[i].
    bool *on[] = {&o.fields.frequency, &o.fields.ituZone, &o.fields.qth, &o.fields.continent, &o.fields.usVeState,
                  &o.fields.iota, &o.fields.exchange, &o.fields.cqZone, &o.fields.name, &o.fields.wpx, &o.fields.dok,
                  &o.fields.locator};
    for (std::size_t i = 0; i < m_switches.size(); ++i)
        *on[i] = m_switches[i]->isChecked();
    o.comment = m_comment->text();
    o.contest = m_station.host.contestMode;
    o.fromDate = adif::adifDate(m_fromDate->text().trimmed());
    o.version = m_station.profile.read(u"TEMP", u"VERSION", u"");
    statusShow(m_ui, QStringLiteral("Logfile: \n%1\nDate search: %2").arg(log, m_fromDate->text()));
    // Called with the running record count; processEvents lets other windows' timers fire during a
    // long export.
    const adif::ExportResult r = adif::exportLog(log, adi, o, [&](int records) {
        statusShow(m_ui, QStringLiteral("Logfile: \n%1\nExport to ADIF: %2").arg(log).arg(records));
        QCoreApplication::processEvents();   // the other windows' timers go on
    });
    // The status is hidden before any message box, on failure as well as on success.
    statusHide(m_ui);
    if (!r.ok) {
        Message_Box(r.error, QStringLiteral("ADIF-Export"));
        return false;
    }
    QString done = QStringLiteral("%1 Records exported!").arg(r.records);
    // A partial last line is only reported, on top of the count of records exported.
    if (r.cutOffLine)
        done += QStringLiteral("\nThe log's last line is cut off (no QSO): it was not exported.");
    Message_Box(done, QStringLiteral("ADIF-Export"));
    Host_To_Front(m_station.profile);
    return true;
}

void AdifComment::closeEvent(QCloseEvent *event)
{
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

ConDef::ConDef(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(ui), m_station(ui.station), m_modes(new QButtonGroup(this)),
      m_exchange(new QButtonGroup(this)), m_name(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ConDef"));
    setWindowTitle(QStringLiteral("Define Your Own Contest"));
    MMTTYSichtbar(m_ui, false);
    auto *modeRow = new QHBoxLayout;
    const char *modes[] = {"SSB", "CW", "RTTY/PSK"};
    // Each button's id is the mode index that owncontest::section turns into a section.
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QLatin1String(modes[i]), this);
        b->setObjectName(QStringLiteral("Mode%1").arg(i));
        m_modes->addButton(b, i);
        modeRow->addWidget(b);
    }
    connect(m_modes, &QButtonGroup::idClicked, this, &ConDef::chooseMode);

    QGroupBox *misc = buildMisc();
    QGroupBox *scoring = buildScoring();

    m_save = new QPushButton(text(m_station, 47, QStringLiteral("NT 47")), this);
    m_save->setObjectName(QStringLiteral("Save"));
    auto *cancel = new QPushButton(text(m_station, 20, QStringLiteral("NT 20")), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(m_save, &QPushButton::clicked, this, &ConDef::save);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modeRow);
    auto *frames = new QHBoxLayout;
    frames->addWidget(misc);
    frames->addWidget(scoring);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    // A fixed size follows the layout's size hint, so the user cannot resize the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Nothing to edit until a mode is chosen.
    m_misc->setEnabled(false);
    m_scoring->setEnabled(false);
    m_save->setEnabled(false);
    centreOnScreen(this);
    // Every 500 ms Save is enabled again only when a section is chosen, whatever set its state in
    // between.
    m_enable.setInterval(500);
    connect(&m_enable, &QTimer::timeout, this, [this] { m_save->setEnabled(!m_section.isEmpty()); });
    m_enable.start();
}

// Misc: the contest's name, its bands, its exchange, a Cabrillo log.
QGroupBox *ConDef::buildMisc()
{
    // This must run before the constructor disables m_misc, and it uses m_name, which the
    // initializer list has already created.
    auto *misc = new QGroupBox(QStringLiteral("Misc"), this);
    m_misc = misc;
    m_name->setObjectName(QStringLiteral("ContestName"));
    auto *miscLayout = new QVBoxLayout(misc);
    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("Contest Name:"), m_name);
    miscLayout->addLayout(nameRow);
    auto *bands = new QGridLayout;
    for (std::size_t i = 0; i < owncontest::kBands.size(); ++i) {
        const QString band = QLatin1String(owncontest::kBands[i]);
        auto *box = new QCheckBox(band, misc);
        box->setObjectName(QStringLiteral("Band") + band);
        box->setToolTip(QStringLiteral("Show %1 Messages").arg(band));
        m_bands[i] = box;
        // Six bands per row, in kBands order: band 7 ("20m") goes to row 1, column 1.
        bands->addWidget(box, int(i / 6), int(i % 6));
    }
    miscLayout->addLayout(bands);
    auto *exchangeRow = new QHBoxLayout;
    exchangeRow->addWidget(new QLabel(QStringLiteral("Exchange:"), misc));
    const char *exchanges[] = {"NB#", "Zone", "Other"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QLatin1String(exchanges[i]), misc);
        b->setObjectName(QStringLiteral("Exchange%1").arg(i));
        // The ids 1..3 equal the values of Exchange Serial, Zone and Other; None (0) has no
        // button.
        m_exchange->addButton(b, i + 1);
        exchangeRow->addWidget(b);
    }
    miscLayout->addLayout(exchangeRow);
    m_cabrillo = new QCheckBox(QStringLiteral("Additional Cabrillo Log"), misc);
    miscLayout->addWidget(m_cabrillo);
    return misc;
}

// Scoring: the QSO points and what counts as a multiplier.
QGroupBox *ConDef::buildScoring()
{
    auto *scoring = new QGroupBox(QStringLiteral("Scoring"), this);
    m_scoring = scoring;
    auto *scoringLayout = new QFormLayout(scoring);
    scoringLayout->addRow(new QLabel(QStringLiteral("QSO Points:"), scoring));
    const char *pointCaptions[] = {"my DXCC", "other DXCC", "other Continent"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The starting texts "1", "2", "3" are shown only until chooseMode fills in the stored
        // values.
        m_points[i] = new QLineEdit(QString::number(i + 1), scoring);
        m_points[i]->setObjectName(QStringLiteral("Points%1").arg(i + 1));
        scoringLayout->addRow(QLatin1String(pointCaptions[i]), m_points[i]);
    }
    scoringLayout->addRow(new QLabel(QStringLiteral("Multiplier/Band:"), scoring));
    m_newDxcc = new QCheckBox(QStringLiteral("new DXCC"), scoring);
    m_newZone = new QCheckBox(QStringLiteral("new CQ-Zone"), scoring);
    scoringLayout->addRow(m_newDxcc);
    scoringLayout->addRow(m_newZone);
    return scoring;
}

void ConDef::chooseMode(int mode)
{
    m_section = owncontest::section(mode);
    // Also checks the button when chooseMode is called directly rather than by a click.
    if (QAbstractButton *b = m_modes->button(mode); b && !b->isChecked())
        b->setChecked(true);
    m_misc->setEnabled(true);
    m_scoring->setEnabled(true);
    m_save->setEnabled(!m_section.isEmpty());
    fill(owncontest::read(m_station.profile, m_section));
}

void ConDef::fill(const owncontest::OwnContest &c)
{
    m_name->setText(c.name);
    for (std::size_t i = 0; i < m_bands.size(); ++i)
        m_bands[i]->setChecked(c.bands[i]);
    // An exclusive group cannot uncheck its checked button, so exclusivity is turned off to clear
    // all buttons. For None, button(0) is null and the group is left with nothing checked.
    m_exchange->setExclusive(false);
    for (QAbstractButton *b : m_exchange->buttons())
        b->setChecked(false);
    m_exchange->setExclusive(true);
    if (QAbstractButton *b = m_exchange->button(int(c.exchange)))
        b->setChecked(true);
    m_cabrillo->setChecked(c.cabrillo);
    for (std::size_t i = 0; i < 3; ++i)
        m_points[i]->setText(c.points[i]);
    m_newDxcc->setChecked(c.newDxcc);
    m_newZone->setChecked(c.newZone);
}

owncontest::OwnContest ConDef::shown() const
{
    owncontest::OwnContest c;
    c.name = m_name->text();
    for (std::size_t i = 0; i < m_bands.size(); ++i)
        c.bands[i] = m_bands[i]->isChecked();
    // checkedId is -1 when nothing is checked, which gives None.
    c.exchange = m_exchange->checkedId() > 0 ? owncontest::Exchange(m_exchange->checkedId()) : owncontest::Exchange::None;
    c.cabrillo = m_cabrillo->isChecked();
    for (std::size_t i = 0; i < 3; ++i)
        c.points[i] = m_points[i]->text();
    c.newDxcc = m_newDxcc->isChecked();
    c.newZone = m_newZone->isChecked();
    return c;
}

void ConDef::save()
{
    if (m_section.isEmpty())
        return;
    // A blank name is shown as the default name before it is saved, so the field matches what is
    // stored.
    if (m_name->text().trimmed().isEmpty())
        m_name->setText(owncontest::kDefaultName);
    const owncontest::OwnContest c = shown();
    owncontest::save(m_station.profile, m_section, c);
    for (std::size_t i = 0; i < 3; ++i)
        m_points[i]->setText(owncontest::points(c.points[i]));   // "0" for a text that is no number
}

void ConDef::closeEvent(QCloseEvent *event)
{
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

CallKom::CallKom(StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_list(new QPlainTextEdit(this)), m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("CallKom"));
    setWindowTitle(QStringLiteral("Call Comments"));
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setReadOnly(true);
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setFont(QFont(QStringLiteral("Courier New"), 9));
    m_count->setObjectName(QStringLiteral("QSO"));
    auto *close = new QPushButton(text(ui.station, 20, QStringLiteral("No Text 20")), this);
    close->setObjectName(QStringLiteral("Abbruch"));
    close->setDefault(true);
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addWidget(m_count);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(720, 400);
    centreOnScreen(this);

    const QString path = logPath(ui.station);
    // No named log and an unreadable log both end in the message below.
    const auto lines = path.isEmpty() ? std::nullopt : readTextLines(resolvePath(path));
    if (!lines) {
        m_count->setText(QStringLiteral("Log file not found: %1").arg(path.isEmpty() ? QStringLiteral("none named") : path));
        return;
    }
    QStringList comments;
    int count = 0;
    // Every line after the header counts as a QSO, whether or not it carries a comment.
    for (qsizetype i = kLogHeaderLines; i < lines->size(); ++i) {
        ++count;
        if (const QString line = callCommentLine((*lines)[i]); !line.isEmpty())
            comments << line;
    }
    m_list->setPlainText(comments.join(u'\n'));
    m_count->setText(QStringLiteral("QSO: %1").arg(count));
}

void installExportWindows(StationWindows &ui)
{
    // Each factory captures ui by reference, so ui must outlive every window these factories
    // create.
    ui.windows.registerWindow(QStringLiteral("ADIFComment"), [&ui] { return new AdifComment(ui); });
    ui.windows.registerWindow(QStringLiteral("ConDef"), [&ui] { return new ConDef(ui); });
    ui.windows.registerWindow(QStringLiteral("CallKom"), [&ui] { return new CallKom(ui); });
    ui.windows.registerWindow(QStringLiteral("eqsl"), [&ui] { return new EqslWindow(ui.station); });
    ui.windows.registerWindow(QStringLiteral("NetTalk"), [&ui] { return new NetTalk(ui.station); });
}

} // namespace tev
