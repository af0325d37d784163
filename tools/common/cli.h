#pragma once
// The simulators' command line and report lines.
#include <QString>
#include <QStringList>

#include <cstdio>

// The value after an option ("--port 7300"), else the fallback.
inline QString argument(const QStringList &args, const char *name, const QString &fallback)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// A report line on standard output, at once (tests wait for them).
inline void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Report lines, each on its own.
inline void say(const QStringList &lines)
{
    for (const QString &line : lines)
        say(line);
}
