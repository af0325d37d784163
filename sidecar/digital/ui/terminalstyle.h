#pragma once
// The terminal's looks as tevdigi.ini keeps them: Windows colour numbers,
// the keys of a font style, the buttons' font.
#include "sidecar/digital/macros.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

namespace tev {

class Profile;

namespace digital {

// Windows colour numbers: blue * 65536 + green * 256 + red.
QColor windowsColour(int n);
int windowsColourNumber(const QColor &c);

// A style's seven keys in a section: FONTNAME, FONTSIZE (a whole number),
// the colour key, BOLD, ITALIC, STRIKE, UNDERLINE ("1"/"0"); each name
// followed by suffix ("-ColorMulti" in section COLOR).
void writeFontKeys(const Profile &p, const QString &section, const QString &suffix, const QString &colourKey,
                   const QFont &font, const QColor &colour);

// BUTTONFONT: name, size, bold, italic.
QFont buttonFont(const Profile &p);
void writeButtonFont(const Profile &p, const QFont &font);

} // namespace digital
} // namespace tev
