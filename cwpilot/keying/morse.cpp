#include "cwpilot/keying/morse.h"

#include <cmath>

namespace tev::keying {
namespace {

struct Code {
    char16_t character;
    const char *pattern;
};
// The keyer's table; "~" sends the question mark, "[" and "]" the
// procedural signs SK and AS.
constexpr Code kMorse[] = {
    {u'A', ".-%"},     {u'\u00C4', ".-.-%"}, {u'B', "-...%"},   {u'C', "-.-.%"},   {u'D', "-..%"},
    {u'E', ".%"},      {u'F', "..-.%"},      {u'G', "--.%"},    {u'H', "....%"},   {u'I', "..%"},
    {u'J', ".---%"},   {u'K', "-.-%"},       {u'L', ".-..%"},   {u'M', "--%"},     {u'N', "-.%"},
    {u'O', "---%"},    {u'\u00D6', "---.%"}, {u'P', ".--.%"},   {u'Q', "--.-%"},   {u'R', ".-.%"},
    {u'S', "...%"},    {u'T', "-%"},         {u'U', "..-%"},    {u'\u00DC', "..--%"}, {u'V', "...-%"},
    {u'W', ".--%"},    {u'X', "-..-%"},      {u'Y', "-.--%"},   {u'Z', "--..%"},   {u'0', "-----%"},
    {u'1', ".----%"},  {u'2', "..---%"},     {u'3', "...--%"},  {u'4', "....-%"},  {u'5', ".....%"},
    {u'6', "-....%"},  {u'7', "--...%"},     {u'8', "---..%"},  {u'9', "----.%"},  {u'/', "-..-.%"},
    {u',', "--..--%"}, {u'.', ".-.-.-%"},    {u'?', "..--..%"}, {u'-', "-....-%"}, {u'[', "...-.-%"},
    {u'@', ".--.-.%"}, {u']', ".-...%"},     {u'+', ".-.-.%"},  {u'=', "-...-%"},  {u'(', "-.--.%"},
    {u')', "-.--.-%"}, {u';', "-.-.-.%"},    {u':', "---...%"}, {u'~', "..--..%"}, {u' ', " "},
    {u'_', " "},
};

} // namespace

QString Morse_Pattern(QChar character)
{
    const QChar c = character.toUpper();
    for (const Code &code : kMorse)
        if (c == QChar(code.character))
            return QLatin1String(code.pattern);
    return {};
}

CwTiming CwTiming::fromKeys(int dot, int dash, int pauseLetter, int pauseSpace, int cwSpeed)
{
    CwTiming t;
    t.dot = dot / 100.0;
    t.dash = dash / 100.0;
    t.letter = pauseLetter / 100.0;
    t.space = pauseSpace / 100.0;
    // A speed below one word a minute would make a character last minutes.
    t.wpm = std::max(1.0, cwSpeed / 5.0);
    return t;
}

std::vector<Step> characterPlan(QStringView pattern, const CwTiming &t)
{
    std::vector<Step> plan;
    for (QChar s : pattern) {
        if (s == u'.') {
            plan.push_back({Step::Down, t.dot + t.weight});
            plan.push_back({Step::Up, t.dot - t.weight});
        } else if (s == u'-') {
            plan.push_back({Step::Down, t.dash + t.weight});
            plan.push_back({Step::Up, t.dot - t.weight});
        } else if (s == u' ') {
            plan.push_back({Step::None, t.space});
        } else if (s == u'%') {
            plan.push_back({Step::None, t.letter});
        }
    }
    return plan;
}

Element paddleElement(bool dot, bool dash, bool lastWasDash)
{
    if (dot && dash)
        return lastWasDash ? Element::Dot : Element::Dash;
    return dot ? Element::Dot : dash ? Element::Dash : Element::None;
}

} // namespace tev::keying
