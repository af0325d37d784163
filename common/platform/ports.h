#pragma once
// Windows port names on Linux. "COM1".."COM15" map to devices through
// ports.ini in the program folder (section PORTS, e.g. COM3=/dev/ttyUSB0),
// by default /dev/ttyS<n-1>; a setting that already is a device path is used
// as it is. "LPT1".."LPT3" map to /dev/parport<n-1> (ports.ini may name
// another). Anything else ("NONE", "", "COM0") is no port: an empty result.
#include <QString>
#include <QStringView>

namespace tev {
class Profile;
namespace platform {

QString serialPortDevice(const Profile &profile, QStringView setting);
QString parallelPortDevice(const Profile &profile, QStringView setting);

// The port number of "COM7" or "7" (1..15), else 0.
int comPortNumber(QStringView setting);

} // namespace platform
} // namespace tev
