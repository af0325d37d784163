/*
 * Converts between QColor and the packed colour integers kept in tevdigi.ini, and writes or reads
 * font styles as groups of keys through Profile. writeFontKeys builds its key list in a fixed
 * order, adds the colour key only for a valid colour, and hands the whole list to Profile in one
 * write. buttonFont and writeButtonFont cover the BUTTONFONT section's four keys, with a default
 * for each key that is absent.
 */
#include "sidecar/digital/ui/terminalstyle.h"

#include "common/profile.h"

#include <cmath>

namespace tev::digital {

// Red is the low byte. Example: 0x0000FF gives red 255, and 0xFF0000 gives blue 255. Bits above
// the third byte are dropped.
QColor windowsColour(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }
// Inverse of windowsColour, with alpha dropped. Example: red 3, green 2, blue 1 gives 65536 + 512
// + 3 = 66051.
int windowsColourNumber(const QColor &c) { return c.blue() * 65536 + c.green() * 256 + c.red(); }

namespace {
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// Sizes are stored as whole points: 10.5 is written as 11.
QString wholeSize(const QFont &font) { return QString::number(std::lround(font.pointSizeF())); }
} // namespace

void writeFontKeys(const Profile &p, const QString &section, const QString &suffix, const QString &colourKey,
                   const QFont &font, const QColor &colour)
{
    std::vector<std::pair<QString, QString>> keys{
        {QStringLiteral("FONTNAME") + suffix, font.family()},
        {QStringLiteral("FONTSIZE") + suffix, wholeSize(font)},
        {QStringLiteral("BOLD") + suffix, flag(font.bold())},
        {QStringLiteral("ITALIC") + suffix, flag(font.italic())},
        {QStringLiteral("STRIKE") + suffix, flag(font.strikeOut())},
        {QStringLiteral("UNDERLINE") + suffix, flag(font.underline())},
    };
    // An invalid colour, such as one from a cancelled colour dialog, leaves the colour key out so
    // the stored colour stays as it is. A valid colour goes third, after FONTNAME and FONTSIZE.
    if (colour.isValid())
        keys.insert(keys.begin() + 2, {colourKey + suffix, QString::number(windowsColourNumber(colour))});
    p.writeFileKeys(kTevdigiIni, section, keys);
}

QFont buttonFont(const Profile &p)
{
    QFont f(p.readFile(kTevdigiIni, u"BUTTONFONT", u"FONTNAME", u"Arial"));
    // A missing, non-numeric or zero size reads as 0 and is raised to 1 point.
    f.setPointSize(std::max(1, p.readFile(kTevdigiIni, u"BUTTONFONT", u"FONTSIZE", u"9").toInt()));
    // Only the exact text "1" counts as on. Bold defaults to on and italic to off.
    f.setBold(p.readFile(kTevdigiIni, u"BUTTONFONT", u"BOLD", u"1") == u"1");
    f.setItalic(p.readFile(kTevdigiIni, u"BUTTONFONT", u"ITALIC", u"0") == u"1");
    return f;
}

void writeButtonFont(const Profile &p, const QFont &font)
{
    p.writeFileKeys(kTevdigiIni, u"BUTTONFONT",
                    {{QStringLiteral("FONTNAME"), font.family()},
                     {QStringLiteral("FONTSIZE"), wholeSize(font)},
                     {QStringLiteral("BOLD"), flag(font.bold())},
                     {QStringLiteral("ITALIC"), flag(font.italic())}});
}

} // namespace tev::digital
