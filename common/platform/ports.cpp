#include "ports.h"

#include "profile.h"

namespace tev::platform {
namespace {

int numberAfter(QStringView setting, QStringView prefix, int highest)
{
    QStringView rest = setting.trimmed();
    if (rest.startsWith(prefix, Qt::CaseInsensitive))
        rest = rest.sliced(prefix.size());
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok && n >= 1 && n <= highest ? n : 0;
}

QString mapped(const Profile &profile, QStringView prefix, int n, const QString &fallback)
{
    const QString device =
        profile.readFile(u"ports.ini", u"PORTS", QString(prefix.toString() + QString::number(n)), fallback);
    return device.startsWith(u'/') ? device : fallback;
}

} // namespace

int comPortNumber(QStringView setting) { return numberAfter(setting, u"COM", 15); }

QString serialPortDevice(const Profile &profile, QStringView setting)
{
    if (setting.startsWith(u'/'))
        return setting.toString();
    const int n = comPortNumber(setting);
    if (n == 0)
        return {};
    return mapped(profile, u"COM", n, QStringLiteral("/dev/ttyS%1").arg(n - 1));
}

QString parallelPortDevice(const Profile &profile, QStringView setting)
{
    if (setting.startsWith(u'/'))
        return setting.toString();
    const int n = numberAfter(setting, u"LPT", 3);
    if (n == 0)
        return {};
    return mapped(profile, u"LPT", n, QStringLiteral("/dev/parport%1").arg(n - 1));
}

} // namespace tev::platform
