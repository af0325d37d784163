#pragma once
// The host's file commands, without windows: loose files moved into their
// folders (code 1), the network exchange folders emptied (code 2), and the
// second radio's installation built in the SO2R folder (code 25).
//
// File patterns match as on Windows: without regard to case, "*" any run,
// "?" one character, and a pattern ending in ".*" also matches a name
// without a dot. Every path is a full path below the program folder; the
// current directory is never used. A pattern that matches nothing is no
// error (programs on Linux have no ".exe").
#include <QString>
#include <QStringList>

#include <functional>

namespace tev {

class ProgramFolders;

bool filePatternMatch(QStringView pattern, QStringView name);
// The files (not folders) of a folder that match, by name.
QStringList matchingFiles(const QString &folder, QStringView pattern);

// What a command is doing now, for the status window.
using StatusNote = std::function<void(const QString &)>;

// Moves every matching file of folder into target (a folder ending in "/").
// When target already holds a file of that name, the newer of the two ends
// in target and the older goes to backup (never lost, never silently replaced).
void Files_Move(const QString &folder, const QString &target, QStringView pattern, const QString &backup,
                const StatusNote &note);
void Files_Delete(const QString &folder, QStringView pattern, const StatusNote &note);

void Dateien_in_die_richtigen_Verzeichnisse_verschieben(const ProgramFolders &folders, const StatusNote &note);
void Network_Files_Delete(const ProgramFolders &folders, const StatusNote &note);
// Builds "SO2R.new" beside the SO2R folder and swaps it in: a failure
// leaves the old one whole. Throws AppError on a failure.
void SO2Rdateien_einrichten(const ProgramFolders &folders, const StatusNote &note);

} // namespace tev
