#include "sidecar/bandmap/ui/bandmapsetup.h"

#include "common/keys/bandmap.h"
#include "common/language.h"
#include "common/platform/host.h"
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
    MMTTYSichtbar(ui, false);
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
    auto check = [&](const char *name, int caption, const TextField &key) {
        auto *box = new QCheckBox(text(caption), this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(p.read(section, key) == u"1");
        return box;
    };
    QStringList minutes;
    for (int m = 5; m <= 120; m += 5)
        minutes << QString::number(m);
    m_cw = combo("BW_CW", kWidths, p.read(section, keys::bandmap::WIDTH_KHZ_CW));
    m_ssb = combo("BW_SSB", kWidths, p.read(section, keys::bandmap::WIDTH_KHZ_SSB));
    m_time = combo("AnzeigeZeit", minutes, p.read(section, keys::bandmap::TIMELIMIT));
    m_dupe = check("ShowDupe", 334, keys::bandmap::SHOWDUPE);
    m_multi = check("ShowMulti", 335, keys::bandmap::SHOWMULTI);
    m_normal = check("ShowNormal", 336, keys::bandmap::SHOWNORMAL);
    m_takeover = check("RufzeichenUebernahme", 358, keys::bandmap::CALLTAKEOVERFROMBANDMAP);
    m_spotInfo = check("SpotInfo", 359, keys::bandmap::SPOTINFO);
    m_spotInfo->setChecked(p.read(section, keys::bandmap::SPOTINFO).toInt() != 0);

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
    p.write(section, keys::bandmap::WIDTH_KHZ_CW, inRangeOr(m_cw->currentText(), keys::bandmap::WIDTH_KHZ_CW.fallback));
    p.write(section, keys::bandmap::WIDTH_KHZ_SSB, inRangeOr(m_ssb->currentText(), keys::bandmap::WIDTH_KHZ_SSB.fallback));
    p.write(section, keys::bandmap::TIMELIMIT, inRangeOr(m_time->currentText(), keys::bandmap::TIMELIMIT.fallback));
    const std::pair<TextField, QCheckBox *> checks[] = {{keys::bandmap::SHOWDUPE, m_dupe},
                                                        {keys::bandmap::SHOWMULTI, m_multi},
                                                        {keys::bandmap::SHOWNORMAL, m_normal},
                                                        {keys::bandmap::CALLTAKEOVERFROMBANDMAP, m_takeover},
                                                        {keys::bandmap::SPOTINFO, m_spotInfo}};
    for (const auto &[key, box] : checks)
        p.write(section, key, box->isChecked() ? u"1" : u"0");
    close();
    Host_To_Front(p);
}

void BandMapSetup::closeEvent(QCloseEvent *event)
{
    MMTTYSichtbar(m_ui, true);
    event->accept();
}

} // namespace tev
