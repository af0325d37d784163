// The worked lists and the call check's index, on any text: the first line
// a pattern, the second a callsign, the rest the lines of a ".cal" file or
// a master list. A pattern without wildcards matches only its own text, "*"
// matches everything, and the index answers exactly what reading every
// line answers (which lines contain a text, which are one position apart).
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "sidecar/callsign/joinedlines.h"
#include "sidecar/callsign/worked.h"
#include "tests/callsign/plainreading.h"

#include <QStringList>

#include <cstdint>

using testing_support::readContaining;
using testing_support::readOneApart;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;   // the index's answers are compared with a reading of every line
    const QStringList parts = tev::cp1252Decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).split(u'\n');
    const QString pattern = parts.value(0), call = parts.value(1);
    const bool matched = tev::wildcardMatch(call, pattern);
    if (!tev::hasWildcards(pattern))
        FUZZ_CHECK(matched == (call == pattern), "\"%s\" against \"%s\"", qPrintable(call), qPrintable(pattern));
    FUZZ_CHECK(tev::wildcardMatch(call, u"*"), "\"*\" does not match \"%s\"", qPrintable(call));
    FUZZ_CHECK(!matched || tev::wildcardMatch(call, QString(u'*' + pattern)), "a leading \"*\" lost a match");
    (void)tev::containsBandMarker(call, pattern);

    const QStringList lines = parts.mid(2);
    tev::JoinedLines joined;
    for (const QString &line : lines)
        joined.append(line);
    for (const QString &text : {call, pattern, call.left(1), call.left(2), call.left(3)}) {
        FUZZ_CHECK(joined.containing(text) == readContaining(lines, text), "lines containing \"%s\"", qPrintable(text));
        FUZZ_CHECK(joined.oneApart(text) == readOneApart(lines, text), "lines one apart from \"%s\"", qPrintable(text));
    }
    return 0;
}
