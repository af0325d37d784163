// profile_writer FILE SECTION PREFIX COUNT: writes COUNT keys PREFIX0.. into
// one profile file, one write each, as a second process would.
#include "common/profile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 5)
        return 2;
    const int count = a[4].toInt();
    for (int i = 0; i < count; ++i)
        tev::Profile::writePath(a[1], a[2], a[3] + QString::number(i), QString(1 + i % 37, QChar(u'a' + i % 26)));
    return 0;
}
