// The profile files' reader and writer on any bytes (a file the host, a
// crash or another program left): every value a read returns is at most
// 254 characters without a line end; a key written into the file reads back
// as the same key=value line reads in a file of its own; and every other key
// of the file reads as it did.
//
// The input's first byte picks the key written: one of the file's own (its
// section and name, in another letter case now and then) or a new one; the
// value is the input's last bytes.
#include "common/cp1252.h"
#include "common/inidocument.h"
#include "fuzz/check.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const tev::IniDocument before(bytes);
    for (const auto &[name, value] : before.values()) {
        FUZZ_CHECK(value.size() <= 254, "a value of %lld characters", static_cast<long long>(value.size()));
        // A lone CR inside a line stays, as the host's own reader keeps it; a LF always ends the line.
        FUZZ_CHECK(!value.contains(u'\n'), "a line end in [%s] %s", qPrintable(name.section), qPrintable(name.key));
    }

    QString section = QStringLiteral("FUZZ"), key = QStringLiteral("KEY");
    if ((choice & 1) && before.keyCount() > 0) {
        std::vector<const tev::IniName *> names;
        for (const auto &entry : before.values())
            names.push_back(&entry.first);
        const tev::IniName &name = *names[(choice >> 1) % names.size()];
        section = name.section;
        key = (choice & 0x80) ? name.key.toLower() : name.key;
    }
    if (section.contains(u']') || section.contains(u'=') || key.contains(u'=') || key.trimmed() != key || key.isEmpty()
        || key.startsWith(u';') || key.startsWith(u'[') || tev::profileSafe(section) != section || tev::profileSafe(key) != key)
        return 0;   // a name no write of ours uses
    const QString value = tev::cp1252Decode(bytes.right(std::min<qsizetype>(bytes.size(), 300)));

    const QByteArray written = tev::IniDocument::withValue(bytes, section, key, value);
    const tev::IniDocument after(written);
    const tev::IniDocument alone("[" + tev::cp1252Encode(section) + "]\r\n" + tev::cp1252Encode(key) + "="
                                 + tev::cp1252Encode(tev::profileSafe(value)) + "\r\n");
    const QString *got = after.find(section, key);
    const QString *want = alone.find(section, key);
    FUZZ_CHECK(got && want && *got == *want, "[%s] %s reads \"%s\" after the write, not \"%s\"", qPrintable(section),
               qPrintable(key), got ? qPrintable(*got) : "(none)", want ? qPrintable(*want) : "(none)");
    for (const auto &[name, was] : before.values()) {
        if (name.section.compare(section, Qt::CaseInsensitive) == 0 && name.key.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        const QString *now = after.find(name.section, name.key);
        FUZZ_CHECK(now && *now == was, "[%s] %s was \"%s\", reads \"%s\" after another key's write",
                   qPrintable(name.section), qPrintable(name.key), qPrintable(was), now ? qPrintable(*now) : "(none)");
    }
    return 0;
}
