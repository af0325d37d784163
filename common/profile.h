#pragma once
// Profile — Responsibilities: read and write Windows profile (INI) files the
// way the host's profile API does, shared live with the host and the other
// companions.
// Collaborations: ProgramFolders (where TEVLOG.INI and relative names live);
// a process-wide cache of parsed files.
//
// Semantics kept from Windows: section and key names compare without regard
// to case; blanks around names and values are dropped; a value in matching
// quotes loses them; the first of duplicate sections and keys wins; a read
// returns at most 254 characters; a write replaces the key's line in place or
// adds it at the end of its section (a new section at the end of the file);
// lines end in CR LF; text is Windows-1252. Nothing reports an error: a
// missing file, section or key gives the default, a failed write is silent.
//
// Unlike Windows: a write goes to a temporary file that is renamed over the
// old one, so a reader never sees half a file; writers in different
// processes take an advisory lock on the folder around read-modify-write, so
// none loses another's keys; a write that changes nothing leaves the file
// alone; CR, LF and NUL in a section, key or value become blanks, so outside
// text can never add a line to a file the host reads.
//
// Reads are served from a parsed copy. Once Profile::followEventLoop() has
// run, a file's identity (device, inode, size, times) is checked with one
// stat() on its first read in each pass of the event loop; later reads in the
// same pass cost a hash lookup. Without an event loop every read checks.
// Changes made by other processes so become visible at the next pass; our
// own writes are visible to us at once. While following the event loop, the
// writes of a pass are collected and reach the disk in one replace per file
// before the loop waits again (a burst of spots costs one write, not one per
// spot); under the lock they are applied to the file as it is then, so no
// other writer's keys are lost.
#include "common/exacthash.h"
#include "common/inidocument.h"
#include "common/keys/key.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tev {

class ProgramFolders;
class ProfileFile;

class Profile {
public:
    explicit Profile(const ProgramFolders &folders);
    ~Profile();
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;

    const ProgramFolders &folders() const { return m_folders; }

    // TEVLOG.INI in the program folder.
    QString read(QStringView section, QStringView key, QStringView fallback) const;
    int readInt(QStringView section, QStringView key, int fallback) const;
    void write(QStringView section, QStringView key, QStringView value) const;

    // Typed keys (common/keys/), each in its own file.
    QString read(const TextKey &k) const { return readIn(k.file, k.section, k.name, k.fallback); }
    int read(const NumberKey &k) const { return readIntIn(k.file, k.section, k.name, k.fallback); }
    QString read(QStringView section, const TextField &f) const { return readIn(f.file, section, f.name, f.fallback); }
    int read(QStringView section, const NumberField &f) const { return readIntIn(f.file, section, f.name, f.fallback); }
    QString read(const TextSeries &s, int n) const { return readIn(s.file, s.section, s.name(n), s.fallback); }
    // A fixed-column text as the other writer wrote it: the blanks at both
    // ends that a read trims are kept (when the file's bytes still hold
    // what a read returns; else the read's value).
    QString readUntrimmed(const TextSeries &s, int n) const;
    int read(const NumberSeries &s, int n) const { return readIntIn(s.file, s.section, s.name(n), s.fallback); }
    // A number key's text as the file holds it (a setup window shows it so).
    QString readText(const NumberKey &k) const { return readIn(k.file, k.section, k.name, QString::number(k.fallback)); }
    QString readText(QStringView section, const NumberField &f) const
    {
        return readIn(f.file, section, f.name, QString::number(f.fallback));
    }
    template <typename T> void write(const Key<T> &k, QStringView value) const { writeIn(k.file, k.section, k.name, value); }
    template <typename T> void write(QStringView section, const Field<T> &f, QStringView value) const
    {
        writeIn(f.file, section, f.name, value);
    }
    template <typename T> void write(const Series<T> &s, int n, QStringView value) const
    {
        writeIn(s.file, s.section, s.name(n), value);
    }
    void write(const NumberKey &k, int value) const { write(k, QString::number(value)); }
    // A key written for every spot of a busy feed that nobody waits for: it
    // may reach the disk kLateDelayMs later, unless another write to the
    // same file makes the file due sooner.
    void writeLate(const TextKey &key, QStringView value) const;

    // A file named relative to the program folder ("Temp\multiwindow.ini").
    QString readFile(QStringView file, QStringView section, QStringView key, QStringView fallback) const;
    int readIntFile(QStringView file, QStringView section, QStringView key, int fallback) const;
    void writeFile(QStringView file, QStringView section, QStringView key, QStringView value) const;
    // Several keys of one section in one replace of the file (a list that shifts).
    void writeFileKeys(QStringView file, QStringView section, const std::vector<std::pair<QString, QString>> &keys) const;
    // Empties each key that still holds the value seen (key, value seen):
    // a key another writer (we ourselves included) changed since keeps its
    // new value. Compared under the folder lock and written at once.
    void clearFileKeysIfUnchanged(QStringView file, QStringView section,
                                  const std::vector<std::pair<QString, QString>> &seen) const;

    // A full path.
    static QString readPath(QStringView path, QStringView section, QStringView key, QStringView fallback);
    static int readIntPath(QStringView path, QStringView section, QStringView key, int fallback);
    static void writePath(QStringView path, QStringView section, QStringView key, QStringView value);

    // From now on, check each file once per pass of this thread's event loop
    // (off: on every read).
    static void followEventLoop(bool on = true);
    // Start a new pass by hand (benchmarks, loops without an event loop).
    static void newPass();
    // The pass in which files are checked, for other caches of files that
    // check once a pass too; 0 while every read checks.
    static std::uint64_t checkingPass();
    // The end of a pass (before the loop waits): writes the files whose
    // writes are due, and wakes the loop when the next batched one will be.
    static void endPass();
    // Writes everything written so far (also done when the application quits).
    static void flush();
    // Writes what was written to this file so far, now (before it is copied).
    void flushFile(QStringView file) const;

    // A file written in bursts that only our own programs read (a band
    // file, the multiplier list): while following the event loop, its
    // writes reach the disk at most kBatchDelayMs after the first of them
    // instead of at the end of every pass, so a busy feed replaces each at
    // most once a second. Our own reads see them at once; another process
    // sees the file whole, a little later. Every other file is written at
    // the end of the pass that wrote it; everything at quit (SIGTERM too).
    static constexpr int kBatchDelayMs = 1000;
    static constexpr int kLateDelayMs = 250;
    void setBatched(QStringView file, bool on = true) const;
    // The state of a file's contents as we see them now: the same number as
    // long as nothing (we or another process) changed them; never the same
    // for two files. An index built over a file is current while it holds.
    std::uint64_t revision(QStringView file) const;
    // stat() calls made by the cache so far (benchmarks count them).
    static std::uint64_t statCalls();

private:
    QString readIn(const char16_t *file, QStringView section, QStringView key, QStringView fallback) const
    {
        return file ? readFile(file, section, key, fallback) : read(section, key, fallback);
    }
    int readIntIn(const char16_t *file, QStringView section, QStringView key, int fallback) const
    {
        return file ? readIntFile(file, section, key, fallback) : readInt(section, key, fallback);
    }
    void writeIn(const char16_t *file, QStringView section, QStringView key, QStringView value) const
    {
        file ? writeFile(file, section, key, value) : write(section, key, value);
    }
    ProfileFile &fileFor(QStringView name) const;
    const ProgramFolders &m_folders;
    mutable std::unordered_map<QString, ProfileFile *, ExactHash, ExactEqual> m_byName;
    mutable QString m_lastName;   // the hot paths read one file many times in a row
    mutable ProfileFile *m_lastFile = nullptr;
    ProfileFile *m_main = nullptr;
};

// The profile's integer reading: an optional minus sign and leading decimal
// digits; 0 when the text does not start with a number.
int profileInt(QStringView value);

// The process's own station profile, used by the free helpers below. Set once
// by main; windows get their Profile passed in instead.
void setProcessProfile(const Profile *profile);
const Profile &processProfile();

int Ini_Read_Int(QStringView section, QStringView key, int fallback);
QString Ini_Read(QStringView section, QStringView key, QStringView fallback);
QString Ini_Read_File(QStringView file, QStringView section, QStringView key, QStringView fallback);
QString Ini_Read_Path(QStringView path, QStringView section, QStringView key, QStringView fallback);
void Ini_Write(QStringView section, QStringView key, QStringView value);
void Ini_Write_File(QStringView file, QStringView section, QStringView key, QStringView value);
void Ini_Write_Path(QStringView path, QStringView section, QStringView key, QStringView value);

} // namespace tev
