// The digital terminal's macros with values from outside (the host's
// DATAFROMLOG, a received name or call): a value is sent as it stands and
// never read as a placeholder, so a side effect (wipe, save, RIT clear, S+P,
// RUN) comes only from the macro's own text, and only when sending.
//
// The input: the macro's text, then after a 0x1E byte the values from the
// log, separated by 0x1F; its first byte says whether we are sending.
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "sidecar/digital/macros.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace d = tev::digital;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool sending = data[0] & 1;
    const QString all = tev::cp1252Decode(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const QString macro = all.section(u'\x1e', 0, 0);
    const QStringList values = all.section(u'\x1e', 1).split(u'\x1f');
    d::MacroValues v;
    int asked = 0;
    v.fromLog = [&](const QString &, const QString &) { return values.value(asked++ % std::max<qsizetype>(1, values.size())); };
    v.ownCall = values.value(0);
    v.rxCall = values.value(1);
    v.band = values.value(2);
    v.actualUtc = QStringLiteral("12:34");
    v.contestMode = (data[0] & 2) ? 304 : 100;
    v.leadingZeros = data[0] & 4;
    const d::Expansion e = d::Macro_Expand(macro, v, sending);
    if (!sending)
        FUZZ_CHECK(!e.wipe && !e.save && !e.ritClear && !e.sp && !e.run && !e.newTxTime, "a side effect while not sending");
    // The macro's own placeholders, the built-in names' texts included.
    QString own = macro;
    if (macro == u"AUTOCQ" || macro == u"CALLTEXT" || macro == u"SUPTEXT")
        own.clear();
    FUZZ_CHECK(!e.wipe || own.contains(u"<WIPE>"), "<WIPE> from a value");
    FUZZ_CHECK(!e.save || own.contains(u"<TU>"), "<TU> from a value");
    FUZZ_CHECK(!e.ritClear || own.contains(u"<RITCLEAR>"), "<RITCLEAR> from a value");
    FUZZ_CHECK(!e.sp || own.contains(u"<SP>"), "<SP> from a value");
    FUZZ_CHECK(!e.run || own.contains(u"<RUN>"), "<RUN> from a value");
    qsizetype valueChars = 0;
    for (const QString &value : values)
        valueChars += value.size();
    FUZZ_CHECK(e.text.size() <= 64 + macro.size() * (2 + valueChars), "%lld characters from a macro of %lld",
               static_cast<long long>(e.text.size()), static_cast<long long>(macro.size()));
    return 0;
}
