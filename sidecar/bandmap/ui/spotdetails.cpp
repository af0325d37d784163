/*
 * Prepares the spot-details pop-up. spotDetailsText strips a cluster spot line down to the parts
 * the list does not already show. SpotDetails is a frameless window in tooltip colours with three
 * plain-text labels, which setTexts fills and then sizes to fit.
 */
#include "sidecar/bandmap/ui/spotdetails.h"

#include "sidecar/spots/spotfiles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tev {

QString spotDetailsText(const QString &line, const QString &ownCall)
{
    // Drops the last five characters, the line's time. std::min keeps chopped within the line's
    // size, so a line of three characters becomes empty.
    QString t = line.chopped(std::min<qsizetype>(5, line.size()));
    t.remove(QStringLiteral("spot by myself"));
    t.replace(QStringLiteral("MYSELF"), ownCall);
    const QString call = spots::dxCall(line), frequency = spots::frequencyText(line);
    if (!call.isEmpty())
        t.remove(call);
    if (!frequency.isEmpty())
        t.remove(frequency);
    t.remove(u':');
    // Each pass turns every three blanks into two. A run of 9 blanks shrinks to 6, 4, 3 and then
    // 2; longer runs can keep more than two.
    for (int i = 0; i < 4; ++i)
        t.replace(QStringLiteral("   "), QStringLiteral("  "));
    return t.trimmed();
}

SpotDetails::SpotDetails()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_spot(new QLabel(this)), m_beam(new QLabel(this)),
      m_country(new QLabel(this))
{
    setObjectName(QStringLiteral("SpotAnzeige"));
    // Closing the window deletes it, so any holder must expect the pointer to go dead.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(0);
    for (QLabel *l : {m_spot, m_beam, m_country}) {
        l->setTextFormat(Qt::PlainText);   // spot lines come from the cluster
        layout->addWidget(l);
    }
    m_spot->setObjectName(QStringLiteral("Spot"));
    m_beam->setObjectName(QStringLiteral("Beam"));
    m_country->setObjectName(QStringLiteral("LaenderName"));
}

void SpotDetails::setTexts(const QString &spot, const QString &beam, const QString &country)
{
    m_spot->setText(spot);
    m_beam->setText(beam);
    m_country->setText(country);
    // Resizes the window to fit the new texts.
    adjustSize();
}

} // namespace tev
