// The fuzz targets without libFuzzer (the compiler of the normal build has
// none): every file of the folders and files given, then mutations of each
// (bits flipped, bytes put in, cut out, doubled and spliced from another
// input), from a fixed seed so that every run tries the same inputs.
//
//   fuzz_NAME [--mutations N] CORPUS...
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

using Bytes = std::vector<uint8_t>;

// The input in hand, told when it ends the run (written before it runs:
// a signal handler may only write).
std::string g_story;

void tell(int signal)
{
    [[maybe_unused]] const auto n = ::write(2, g_story.data(), g_story.size());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const Bytes &input, const std::string &name)
{
    static const char kHex[] = "0123456789abcdef";
    g_story = "\nthe input: " + name + ", " + std::to_string(input.size()) + " bytes: ";
    for (size_t i = 0; i < input.size() && i < 512; ++i)
        g_story += {kHex[input[i] >> 4], kHex[input[i] & 15]};
    g_story += '\n';
    // A copy of its own, as libFuzzer gives: a read past the end shows under a sanitizer.
    const auto copy = std::make_unique<uint8_t[]>(input.size() + 1);
    std::copy(input.begin(), input.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), input.size());
}

Bytes mutated(const Bytes &from, const std::vector<Bytes> &corpus, std::mt19937 &random)
{
    Bytes b = from;
    static const uint8_t kTelling[] = {0x00, 0xFF, 0x7F, 0x80, '\n', '\r', ' ', '\t', ';', ',', '|', '+', '-', '.', '0', '9', '\\'};
    const int steps = 1 + int(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const size_t at = b.empty() ? 0 : random() % b.size();
        switch (random() % 7) {
        case 0:   // a bit flipped
            if (!b.empty())
                b[at] ^= uint8_t(1u << (random() % 8));
            break;
        case 1:   // a telling byte in place of one
            if (!b.empty())
                b[at] = kTelling[random() % std::size(kTelling)];
            break;
        case 2:   // a byte put in
            b.insert(b.begin() + std::ptrdiff_t(at), uint8_t(random()));
            break;
        case 3: {   // a piece cut out
            const size_t n = std::min(b.size() - at, size_t(1 + random() % 16));
            b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
            break;
        }
        case 4: {   // a piece doubled
            const size_t n = std::min(b.size() - at, size_t(1 + random() % 32));
            const Bytes piece(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
            b.insert(b.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
            break;
        }
        case 5: {   // spliced: the start of this one, the end of another
            const Bytes &other = corpus[random() % corpus.size()];
            const size_t from2 = other.empty() ? 0 : random() % other.size();
            b.resize(at);
            b.insert(b.end(), other.begin() + std::ptrdiff_t(from2), other.end());
            break;
        }
        default:   // a telling byte put in
            b.insert(b.begin() + std::ptrdiff_t(at), kTelling[random() % std::size(kTelling)]);
            break;
        }
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long mutations = 2000;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto &e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Bytes> corpus;
    for (const auto &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.c_str());
            return 2;
        }
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "%s: no inputs (give the corpus folder)\n", argv[0]);
        return 2;
    }
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        std::signal(signal, tell);
    for (size_t i = 0; i < corpus.size(); ++i)
        run(corpus[i], files[i].string());
    std::mt19937 random(20261214);
    for (size_t i = 0; i < corpus.size(); ++i)
        for (long m = 0; m < mutations; ++m)
            run(mutated(corpus[i], corpus, random), "mutation " + std::to_string(m + 1) + " of " + files[i].string());
    std::printf("%s: %zu inputs and %ld mutations of each, all held\n", argv[0], corpus.size(), mutations);
    return 0;
}
