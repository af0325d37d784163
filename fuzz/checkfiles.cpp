// The files the check windows read, on any bytes: the country and continent
// files, a state list and a multiplier list, and the contest method's
// names. Each country comes once, states and list entries without empty
// ones, each file line giving at most one item; what is named in the method
// stays within it.
#include "common/cp1252.h"
#include "fuzz/check.h"
#include "sidecar/checks/checkwindows.h"

#include <QSet>

#include <cstdint>

namespace checks = tev::checks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;   // at most
    // The input is both files of a pair, split at its first NUL.
    const qsizetype cut = bytes.indexOf('\0');
    const QByteArray first = cut < 0 ? bytes : bytes.left(cut), second = cut < 0 ? QByteArray() : bytes.mid(cut + 1);

    const std::vector<checks::CheckItem> countries = checks::DXCC_List_Load(first, second);
    QSet<QString> keys;
    for (const checks::CheckItem &c : countries)
        FUZZ_CHECK(!keys.contains(c.key) && (keys.insert(c.key), true), "country \"%s\" twice", qPrintable(c.key));
    FUZZ_CHECK(qsizetype(countries.size()) <= lines, "%zu countries from %lld lines", countries.size(),
               static_cast<long long>(lines));

    const QString text = tev::cp1252Decode(first);
    for (const QString &country : {QStringLiteral("K"), text.section(u'\n', 0, 0).trimmed().remove(u'[').remove(u']')}) {
        const std::vector<QString> states = checks::statesOf(bytes, country);
        FUZZ_CHECK(qsizetype(states.size()) <= lines, "%zu states from %lld lines", states.size(), static_cast<long long>(lines));
        for (const QString &state : states)
            FUZZ_CHECK(!state.isEmpty(), "an empty state");
        (void)checks::stateItems(country, states, true);
    }

    const std::vector<checks::CheckItem> entries = checks::multiListItems(bytes);
    FUZZ_CHECK(qsizetype(entries.size()) <= lines, "%zu entries from %lld lines", entries.size(), static_cast<long long>(lines));
    for (const checks::CheckItem &e : entries)
        FUZZ_CHECK(!e.key.trimmed().isEmpty() && e.key == e.key.trimmed(), "list entry \"%s\"", qPrintable(e.key));

    for (const checks::StateList &list : checks::stateLists(text))
        FUZZ_CHECK(text.contains(list.country) && text.contains(list.file), "a state list the method does not name");
    FUZZ_CHECK(text.contains(checks::multiListName(text)), "a multiplier list the method does not name");
    (void)checks::callAreaItems(checks::callAreas(text));
    return 0;
}
