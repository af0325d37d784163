#pragma once
// SpotAnzeige: the spot details that show while the mouse rests on a spot:
// the spot line's spotter, comment and time; beam and distance; the country.
#include <QWidget>

class QLabel;

namespace tev {

// The first line: the spot line without its time, without "spot by myself",
// the own call for "MYSELF", without the DX call, the frequency and the
// colons, runs of blanks shortened.
QString spotDetailsText(const QString &line, const QString &ownCall);

class SpotDetails final : public QWidget {
    Q_OBJECT
public:
    SpotDetails();
    void setTexts(const QString &spot, const QString &beam, const QString &country);

private:
    QLabel *m_spot, *m_beam, *m_country;
};

} // namespace tev
