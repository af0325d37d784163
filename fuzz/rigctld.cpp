// The rigctld server's line protocol as a client drives it: lines of any
// bytes. Every line gets an answer that ends its line, or an error, or (for
// a set) nothing now and exactly one answer once the link has decided;
// nothing but a finite frequency in the radio's range and a mode of the
// link reaches the link; an answer that comes after its client went is
// dropped; no answer is larger than the radio's description.
//
// The input's first byte decides how the link answers sets: at once, later,
// with an error, and whether it has a reading of the radio.
#include "fuzz/check.h"
#include "sidecar/trx/link/rigctld.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Link {
    uint8_t how = 0;
    std::vector<tev::RigState::Done> pending;
    tev::RigState state;

    explicit Link(uint8_t choice) : how(choice)
    {
        state.frequency = [this]() -> std::optional<qint64> {
            if (how & 0x01)
                return std::nullopt;   // the radio is lost
            return 7025300;
        };
        state.mode = [this] { return (how & 0x02) ? QStringLiteral("SSB") : QStringLiteral("CW"); };
        state.ptt = [] { return false; };
        state.canPtt = [this] { return (how & 0x04) != 0; };
        state.setFrequency = [this](qint64 hz, const void *, tev::RigState::Done done) {
            FUZZ_CHECK(hz >= 30000 && hz <= 1300000000, "%lld Hz handed to the link", static_cast<long long>(hz));
            decide(std::move(done));
        };
        state.setMode = [this](const QString &mode, const void *, tev::RigState::Done done) {
            static const QString kLinkModes[] = {QStringLiteral("USB"), QStringLiteral("LSB"), QStringLiteral("AM"),
                                                 QStringLiteral("FM"), QStringLiteral("CW"), QStringLiteral("RTTY")};
            FUZZ_CHECK(std::find(std::begin(kLinkModes), std::end(kLinkModes), mode) != std::end(kLinkModes),
                       "mode \"%s\" handed to the link", qPrintable(mode));
            decide(std::move(done));
        };
        state.setPtt = [](bool) {};
        state.forget = [](const void *) {};
    }
    void decide(tev::RigState::Done done)
    {
        switch ((how >> 3) & 0x03) {
        case 0: done(0); break;     // taken at once
        case 1: done(-9); break;    // refused at once (too many waiting)
        default: pending.push_back(std::move(done)); break;   // decided later
        }
    }
};

constexpr qsizetype kLargestAnswer = 4096;   // the radio's description is about 400 bytes

void checkAnswer(const QByteArray &a, const QByteArray &line)
{
    FUZZ_CHECK(a.size() <= kLargestAnswer, "an answer of %lld bytes", static_cast<long long>(a.size()));
    FUZZ_CHECK(a.isEmpty() || a.endsWith('\n'), "answer \"%s\" to \"%s\" does not end its line", a.toHex().constData(),
               line.toHex().constData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Link link(data[0]);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    {
        tev::RigctldSession session(link.state);
        int laterAnswers = 0;
        session.setLater([&](const QByteArray &a) {
            checkAnswer(a, "(later)");
            FUZZ_CHECK(!a.isEmpty(), "an empty answer after the fact");
            ++laterAnswers;
        });
        for (const QByteArray &line : rest.split('\n')) {
            const QByteArray a = session.answer(line + '\n');
            checkAnswer(a, line);
            const bool blank = line.simplified().isEmpty();
            if (session.waiting()) {
                FUZZ_CHECK(a.isEmpty(), "an answer and still waiting");
                // The link decides: the client hears exactly once.
                FUZZ_CHECK(!link.pending.empty(), "waiting for nothing");
                const int before = laterAnswers;
                link.pending.back()((link.how & 0x20) ? -5 : 0);
                link.pending.pop_back();
                FUZZ_CHECK(laterAnswers == before + 1, "%d answers after the fact", laterAnswers - before);
                FUZZ_CHECK(!session.waiting(), "still waiting once answered");
            } else {
                FUZZ_CHECK(!a.isEmpty() || blank || session.quit(), "no answer to \"%s\"", line.toHex().constData());
            }
            if (session.quit())
                break;
        }
        // A set still open when the client goes: decided later, into nothing.
        session.answer("F 14025000\n");
    }
    for (auto &done : link.pending)
        done(0);
    return 0;
}
