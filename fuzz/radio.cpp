// What a radio sends, on any bytes, for every radio type of the setup list:
// an answer reads without harm into a frequency that is a frequency (not
// negative, not beyond what a field can hold) and a short mode, and a requested frequency
// or mode from outside text gives a bounded command, and a request that is
// not digits and points (a ";" from a spot line) gives none at all.
//
// The input's first byte picks the CI-V address, the second how the rest is
// cut into the answer and a requested frequency.
#include "common/cp1252.h"
#include "common/utilities.h"
#include "fuzz/check.h"
#include "sidecar/trx/radio.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tev.*=false"));   // every odd answer would be said
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QString address = tev::trx::byteHex(data[0]);
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype cut = rest.isEmpty() ? 0 : data[1] % (rest.size() + 1);
    const QByteArray answer = rest.left(cut);
    const QString requested = tev::cp1252Decode(rest.mid(cut));
    constexpr tev::Hertz kHighest = 100'000'000'000;   // beyond any radio; a binary field's garbage reaches 43 GHz
    const std::optional<tev::Hertz> text = tev::reportedHertz(requested);
    FUZZ_CHECK(!text || (*text >= 0 && *text <= 1'000'000'000'000'000), "\"%s\" reads as %lld Hz", qPrintable(requested),
               static_cast<long long>(*text));
    for (const char *type : tev::trx::kRadioTypes) {
        const auto radio = tev::trx::makeRadio(QString::fromLatin1(type), address);
        if (!radio)
            continue;
        const tev::trx::Reading r = radio->read(answer);
        if (r.frequency)
            FUZZ_CHECK(*r.frequency >= 0 && *r.frequency <= kHighest, "%s reads %lld Hz", type,
                       static_cast<long long>(*r.frequency));
        FUZZ_CHECK(r.mode.size() <= 8, "%s reads mode \"%s\"", type, qPrintable(r.mode));
        for (int vfo : {1, 2}) {
            qsizetype bytes = 0;
            try {
                for (const tev::trx::Step &step : radio->setFrequency(requested, vfo))
                    bytes += step.bytes.size();
            } catch (const tev::AppError &) {
                // a request the radio's digits cannot carry: the link reports it as an error
            }
            FUZZ_CHECK(bytes <= 256, "%s: %lld bytes to set \"%s\"", type, static_cast<long long>(bytes), qPrintable(requested));
            FUZZ_CHECK(bytes == 0 || tev::trx::digitsOf(requested).size() > 0,
                       "%s: a command for \"%s\", which is no frequency", type, qPrintable(requested));
        }
        FUZZ_CHECK(radio->setMode(requested).size() <= 64, "%s: a long mode command", type);
    }
    return 0;
}
