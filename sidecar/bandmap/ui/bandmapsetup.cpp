#include "sidecar/bandmap/ui/bandmapsetup.h"

#include "common/platform/host.h"
#include "common/language.h"
#include "common/profile.h"
#include "sidecar/core/stationwindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

namespace {
const QStringList kWidths{"5", "10", "15", "20", "25", "30", "35", "40", "50", "80", "100", "120", "160", "200", "260", "300", "400"};

QString inRangeOr(const QString &value, const char16_t *fallback)
{
    const int v = value.toInt();
    return v < 10 || v > 500 ? QString::fromUtf16(fallback) : value;
}
} // namespace

BandMapSetup::BandMapSetup(int number, StationWindows &ui, QWidget *parent)
    : QWidget(parent, Qt::Window), m_number(number), m_ui(ui), m_station(ui.station)
{
    setObjectName(QStringLiteral("BandMapSetup1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui.station.host.titlePrefix + QStringLiteral("Setup BandMap %1").arg(number));
    if (ui.mmttyVisible)
        ui.mmttyVisible(false);
    const Profile &p = ui.station.profile;
    const QString section = QStringLiteral("SETUP%1").arg(number);
    auto text = [&](int n) { return Language_Text(p, u"TEXT", QString::number(n), QStringLiteral("No Text %1").arg(n)); };
    auto combo = [&](const char *name, const QStringList &items, const QString &value) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        box->setEditable(true);
        box->setCurrentText(value);
        return box;
    };
    auto check = [&](const char *name, int caption, const char16_t *key, const char16_t *fallback) {
        auto *box = new QCheckBox(text(caption), this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(p.readFile(u"bandmap.ini", section, key, fallback) == u"1");
        return box;
    };
    QStringList minutes;
    for (int m = 5; m <= 120; m += 5)
        minutes << QString::number(m);
    m_cw = combo("BW_CW", kWidths, p.readFile(u"bandmap.ini", section, u"WIDTH-KHZ-CW", u"50"));
    m_ssb = combo("BW_SSB", kWidths, p.readFile(u"bandmap.ini", section, u"WIDTH-KHZ-SSB", u"100"));
    m_time = combo("AnzeigeZeit", minutes, p.readFile(u"bandmap.ini", section, u"TIMELIMIT", u"60"));
    m_dupe = check("ShowDupe", 334, u"SHOWDUPE", u"1");
    m_multi = check("ShowMulti", 335, u"SHOWMULTI", u"1");
    m_normal = check("ShowNormal", 336, u"SHOWNORMAL", u"1");
    m_takeover = check("RufzeichenUebernahme", 358, u"CALLTAKEOVERFROMBANDMAP", u"0");
    m_spotInfo = check("SpotInfo", 359, u"SPOTINFO", u"1");
    m_spotInfo->setChecked(p.readFile(u"bandmap.ini", section, u"SPOTINFO", u"1").toInt() != 0);

    auto *form = new QFormLayout;
    form->addRow(text(330), m_cw);
    form->addRow(text(331), m_ssb);
    form->addRow(text(332), m_time);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &BandMapSetup::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox *c : {m_dupe, m_multi, m_normal, m_takeover, m_spotInfo})
        layout->addWidget(c);
    layout->addLayout(buttons);
}

void BandMapSetup::accept()
{
    const Profile &p = m_station.profile;
    const QString section = QStringLiteral("SETUP%1").arg(m_number);
    p.writeFile(u"bandmap.ini", section, u"WIDTH-KHZ-CW", inRangeOr(m_cw->currentText(), u"50"));
    p.writeFile(u"bandmap.ini", section, u"WIDTH-KHZ-SSB", inRangeOr(m_ssb->currentText(), u"100"));
    p.writeFile(u"bandmap.ini", section, u"TIMELIMIT", inRangeOr(m_time->currentText(), u"60"));
    const std::pair<const char16_t *, QCheckBox *> checks[] = {{u"SHOWDUPE", m_dupe}, {u"SHOWMULTI", m_multi},
                                                               {u"SHOWNORMAL", m_normal},
                                                               {u"CALLTAKEOVERFROMBANDMAP", m_takeover},
                                                               {u"SPOTINFO", m_spotInfo}};
    for (const auto &[key, box] : checks)
        p.writeFile(u"bandmap.ini", section, key, box->isChecked() ? u"1" : u"0");
    close();
    Host_To_Front(p);
}

void BandMapSetup::closeEvent(QCloseEvent *event)
{
    if (m_ui.mmttyVisible)
        m_ui.mmttyVisible(true);
    event->accept();
}

} // namespace tev
