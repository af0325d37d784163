// The country list as the host imports it (cty.dat) and as we read it (the
// eight country files), on any bytes. An imported list's entries hold a
// prefix of letters, digits and "/", and come back
// unchanged through the eight files; any eight files load (completely or
// with the operator's message) and the callsign evaluation runs on them.
//
// The input's first byte: even, the rest is a cty.dat; odd, the rest is the
// eight files, separated by the byte 0x1E.
#include "fuzz/check.h"
#include "sidecar/callsign/countrytable.h"
#include "sidecar/callsign/evaluation.h"
#include "tools/hostsim/ctyimport.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace {

void evaluateSome(const tev::CountryTable &table, const QByteArray &input)
{
    const tev::EvaluationContext context;
    QStringList calls{QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ/P"), QStringLiteral("VP2E/W1AW"), QStringLiteral("A")};
    calls << QString::fromLatin1(input.left(12)).toUpper();
    for (const QString &call : calls)
        tev::evaluateCallsign(table, context, call);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        std::vector<tev::CountryEntry> entries;
        QString error;
        QStringList rejected;
        if (!hostsim::parseCtyDat(rest, entries, error, &rejected)) {
            FUZZ_CHECK(!error.isEmpty(), "a refused list without a reason");
            return 0;
        }
        FUZZ_CHECK(!entries.empty(), "a list taken without an entry");
        for (const tev::CountryEntry &e : entries)
            for (QChar c : e.prefix)
                FUZZ_CHECK((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'/', "prefix \"%s\" of %s", qPrintable(e.prefix),
                           qPrintable(e.dxcc));
        const tev::CountryLoad load = tev::countryFilesFromBytes(hostsim::countryFileBytes(entries));
        FUZZ_CHECK(load.failure.isEmpty(), "the written files do not load: %s", qPrintable(load.failure));
        FUZZ_CHECK(load.table.count() == int(entries.size()), "%d entries back of %zu", load.table.count(), entries.size());
        for (int i = 0; i < load.table.count(); ++i) {
            const tev::CountryEntry a = load.table.entry(i), &b = entries[std::size_t(i)];
            FUZZ_CHECK(std::tie(a.dxcc, a.prefix, a.continent, a.cqZone, a.ituZone, a.nord, a.west, a.country)
                           == std::tie(b.dxcc, b.prefix, b.continent, b.cqZone, b.ituZone, b.nord, b.west, b.country),
                       "entry %d (%s) comes back otherwise", i, qPrintable(b.prefix));
        }
        evaluateSome(load.table, rest);
        return 0;
    }
    std::array<QByteArray, 8> files;
    const QList<QByteArray> parts = rest.split('\x1e');
    for (std::size_t f = 0; f < files.size() && qsizetype(f) < parts.size(); ++f)
        files[f] = parts[qsizetype(f)];
    const tev::CountryLoad load = tev::countryFilesFromBytes(files);
    FUZZ_CHECK(load.table.count() <= files[0].count('\n') + 1, "%d entries from %lld lines", load.table.count(),
               static_cast<long long>(files[0].count('\n') + 1));
    evaluateSome(load.table, rest);
    return 0;
}
