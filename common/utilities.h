#pragma once
// The small shared utilities of every program: waiting while events run,
// file helpers, the Windows version code and the parallel-port driver clean-up.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

#include <stdexcept>

namespace tev {

class Profile;

// An error that a procedure's error handler reports: a number in the style of
// the host's error codes and a description.
struct AppError : std::runtime_error {
    AppError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), number(number)
    {
    }
    int number;
};

// Blocks the caller for ms milliseconds while timers, sockets and the command
// channel keep running (a nested event loop; handlers may be re-entered).
void Wait_Ms(int ms);

// Deletes one file; a failure throws AppError for the caller's handler.
void File_Delete(const QString &path);

// 1 when the folder exists, else 0.
int Folder_Exists(const QString &path);

// Writes a file that only its owner may read and write (a key, a session's
// token), replaced whole; false with the reason when it could not be.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &bytes, QString *why);

// Text as XML character data (UTF-8): markup escaped, and the control
// characters XML cannot carry dropped (a cluster node's text may have them).
QByteArray xmlText(const QString &text);

// There is no Windows here: always 0, "any other platform".
int Windows_Version_Code();

// No registry on Linux: nothing to delete, and nothing failed.
long Registry_Delete_Key(QStringView rootKey, QStringView subKey);

// Writes TEMP/WINDOWS; with a code below 5 the parallel-port driver's
// service key would be deleted.
void Driver_Key_Cleanup(const Profile &profile);

// Modification time of a file in nanoseconds, -1 when it does not exist.
qint64 fileModificationTime(const QString &path);

// Visual Basic's Val(): the leading decimal number of a text ("14.020" gives
// 14.02, "12.13abc" 12.13, "abc" 0).
double textNumber(QStringView text);

// The minute of the day of a "hh:mm" time (one or two digits each, hour
// below 24, minute below 60); anything else is no time.
std::optional<int> minuteOfDay(QStringView hhmm);

} // namespace tev
