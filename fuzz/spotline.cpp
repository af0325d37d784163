// "DX de" lines: any line reads without harm (a frequency that reads gives
// the band of its hertz), and a line we write from a spotter, a frequency, a
// call, a comment and a time reads back as those (the fixed columns of the
// host's layout: a long call or comment never runs into the next field).
#include "common/cp1252.h"
#include "common/inidocument.h"
#include "fuzz/check.h"
#include "sidecar/callsign/frequency.h"
#include "sidecar/spots/spotfiles.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>

namespace {

// The letters, digits and "/" of text, at most n of them, upper-cased.
QString callLike(const QString &text, qsizetype n)
{
    QString out;
    for (QChar c : text.toUpper())
        if (out.size() < n && ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/'))
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = tev::cp1252Decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const tev::spots::Spot any = tev::spots::Spot::read(text);
    FUZZ_CHECK(any.line == text, "the line changed");
    if (any.band != u"XXX")
        FUZZ_CHECK(any.hertz > 0 && tev::Band_From_Frequency(any.kHz()) == any.band, "%lld Hz on band %s",
                   static_cast<long long>(any.hertz), qPrintable(any.band));

    if (size < 8)
        return 0;
    const quint32 f = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16;
    const double kHz = 1800.0 + double(f % 4800000) / 10.0;   // 1.8 to 481.8 MHz, a tenth of a kHz
    const int hour = data[3] % 24, minute = data[4] % 60;
    const QString rest = text.mid(5);
    const QString spotter = callLike(rest, 8), call = callLike(rest.mid(3), 12);
    if (spotter.isEmpty() || call.isEmpty())
        return 0;
    QString comment = tev::profileSafe(rest.mid(7)).left(31);
    const QString line = tev::spots::spotLine(spotter, kHz, call, comment, hour, minute);
    const tev::spots::Spot back = tev::spots::Spot::read(line);
    FUZZ_CHECK(back.dxCall == call, "call %s reads back as %s from \"%s\"", qPrintable(call), qPrintable(back.dxCall), qPrintable(line));
    FUZZ_CHECK(back.spotter == spotter, "spotter %s reads back as %s", qPrintable(spotter), qPrintable(back.spotter));
    FUZZ_CHECK(std::llabs(back.hertz - std::llround(kHz * 1000)) < 50, "%.1f kHz reads back as %lld Hz", kHz,
               static_cast<long long>(back.hertz));
    FUZZ_CHECK(back.minuteOfDay == hour * 60 + minute, "%02d%02dZ reads back as minute %d", hour, minute, back.minuteOfDay);
    FUZZ_CHECK(back.band == tev::Band_From_Frequency(kHz), "band %s for %.1f kHz", qPrintable(back.band), kHz);
    return 0;
}
