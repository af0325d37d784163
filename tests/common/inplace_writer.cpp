// inplace_writer FILE SECTION PREFIX KEYS PERSECOND COUNT
//
// A host that writes its INI file as the Windows profile functions do under
// Wine, for tests without Wine: for i = 1..COUNT, PERSECOND times a second,
// PREFIX<(i-1) % KEYS> = i. Each write opens the file for reading and
// writing and reads it whole, replaces the key's line (or adds the key at the
// end of its section, or the section at the end of the file), then opens the
// file again, truncates it and writes it section by section, one write each,
// through that descriptor, with the pauses a program under Wine makes
// between them. It takes no lock and never renames.
//
// Prints "races N" (writes for which the file had changed between its read
// and its write: that write undid another writer's, as the Windows functions
// would) and "done COUNT". Written on its own: it shares no code with the
// profile functions it is run against.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The file's lines, without their ends.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void setKey(std::vector<std::string> &lines, const std::string &section, const std::string &key, const std::string &value)
{
    const std::string wantSection = lower(section), wantKey = lower(key);
    bool inSection = false;
    std::size_t end = std::string::npos;   // after the section's last line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string t = trimmed(lines[i]);
        if (!t.empty() && t[0] == '[') {
            if (inSection)
                break;
            const auto close = t.find(']');
            inSection = close != std::string::npos && lower(trimmed(t.substr(1, close - 1))) == wantSection;
            if (inSection)
                end = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!t.empty())
            end = i + 1;
        const auto eq = t.find('=');
        if (eq != std::string::npos && lower(trimmed(t.substr(0, eq))) == wantKey) {
            lines[i] = key + "=" + value;
            return;
        }
    }
    if (end == std::string::npos) {
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    } else {
        lines.insert(lines.begin() + long(end), key + "=" + value);
    }
}

bool sameVersion(const struct stat &a, const struct stat &b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: inplace_writer FILE SECTION PREFIX KEYS PERSECOND COUNT\n");
        return 2;
    }
    const char *path = argv[1];
    const std::string section = argv[2], prefix = argv[3];
    const int keys = std::max(1, std::atoi(argv[4])), perSecond = std::max(1, std::atoi(argv[5])),
              count = std::atoi(argv[6]);
    const auto period = std::chrono::microseconds(1'000'000 / perSecond);
    auto next = std::chrono::steady_clock::now();
    int races = 0;
    for (int i = 1; i <= count; ++i) {
        std::this_thread::sleep_until(next);
        next += period;
        // Read, as the profile functions open the file before a write.
        std::string text;
        struct stat read {};
        if (const int fd = ::open(path, O_RDWR); fd >= 0) {
            ::fstat(fd, &read);
            char buffer[65536];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, std::size_t(n));
            ::close(fd);
        }
        std::vector<std::string> lines = linesOf(text);
        setKey(lines, section, prefix + std::to_string((i - 1) % keys), std::to_string(i));
        // Write: truncate and write section by section through one descriptor.
        const int fd = ::open(path, O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            continue;
        struct stat before {};
        ::fstat(fd, &before);
        races += !sameVersion(read, before);
        (void)!::ftruncate(fd, 0);
        // Under Wine the server truncates the file and the program writes it a
        // moment later, a section at a time.
        ::usleep(2000);
        std::string piece;
        auto put = [&] {
            if (!piece.empty()) {
                (void)!::write(fd, piece.data(), piece.size());
                ::usleep(200);
            }
            piece.clear();
        };
        for (const std::string &l : lines) {
            if (!trimmed(l).empty() && trimmed(l)[0] == '[')
                put();
            piece += l + "\r\n";
        }
        put();
        ::close(fd);
    }
    std::printf("races %d\ndone %d\n", races, count);
    return 0;
}
