// skyrelay's messages between stations, on any bytes: a text reads into a
// message of a known type or into nothing, and a message we compose reads
// back with every field as it was sent ("|" in a field that is not the first
// becomes "!", as the composer writes it).
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "skyrelay/protocol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace s = tev::skyrelay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<s::Message> m = s::parse(bytes))
        FUZZ_CHECK(QByteArrayView("ZAQTLMOBC").contains(m->type), "a message of type %c", m->type);
    if (size < 3)
        return 0;

    static const char kTypes[] = "ZAQTLMOBC";
    const char type = kTypes[data[0] % 9];
    const int station = 1 + data[1] % s::kStations;
    const QStringList parts = tev::cp1252Decode(bytes.mid(2)).split(u'\x1e');
    auto part = [&](int i) { return parts.value(i); };
    const s::Sender sender{part(2), part(3), part(4), part(5)};
    const std::optional<s::Message> back = s::parse(s::compose(type, station, part(0), part(1), sender));
    FUZZ_CHECK(back.has_value(), "our %c message does not read", type);
    auto sent = [](QString t) { return t.replace(u'|', u'!'); };
    FUZZ_CHECK(back->type == type && back->station == station && !back->shortForm, "type %c station %d back as %c %d",
               type, station, back->type, back->station);
    FUZZ_CHECK(back->data1 == part(0), "data1 \"%s\" back as \"%s\"", qPrintable(part(0)), qPrintable(back->data1));
    FUZZ_CHECK(back->data2 == sent(part(1)) && back->mode == sent(part(2)) && back->frequency == sent(part(3))
                   && back->running == sent(part(4)) && back->op == sent(part(5)),
               "the fields of a %c message came back otherwise", type);
    return 0;
}
