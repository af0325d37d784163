#include "common/errors.h"

#include "common/messagebox.h"

#include <QFileInfo>

namespace tev {

QString errorText(ErrorStyle style, int number, QStringView description, QStringView procedure,
                  const Where &where, QStringView line)
{
    const QString n = QString::number(number);
    const QString d = description.toString(), p = procedure.toString(), l = line.toString();
    switch (style) {
    case ErrorStyle::Long:
        return QStringLiteral("Error %1 (%2)\r in Line: %3\rof Formular %4 %5\rin procedure %6")
            .arg(n, d, l, where.kind == Where::Form ? QStringLiteral("Formular") : QStringLiteral("Modul"),
                 where.name, p);
    case ErrorStyle::Short:
        return QStringLiteral("Err.%1(%2)\rLine:%3\r%4\r%5").arg(n, d, l, where.name, p);
    case ErrorStyle::OneLine:
        return QStringLiteral("Error %1 (%2) in procedure %3 of %4 %5 in Line: %6")
            .arg(n, d, p, where.kind == Where::Form ? QStringLiteral("Formular") : QStringLiteral("Modul"),
                 where.name, l);
    }
    return {};
}

QString sourceLine(const std::source_location &location)
{
    return QStringLiteral("%1:%2").arg(QFileInfo(QString::fromUtf8(location.file_name())).fileName())
        .arg(location.line());
}

namespace {

BoxRequest errorBox(ErrorStyle style, QStringView procedure, const Where &where, const std::exception &error,
                    const std::source_location &location)
{
    const auto *app = dynamic_cast<const AppError *>(&error);
    const int number = app ? app->number : 5;
    return BoxRequest{errorText(style, number, QString::fromStdString(error.what()), procedure, where, sourceLine(location)),
                      {}, BoxButtons::Ok, BoxAnswer::Ok, BoxIcon::Critical};
}

bool run(const std::function<void()> &work, const std::function<void(const std::exception &)> &failed)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        failed(e);
    } catch (...) {
        failed(AppError(5, QStringLiteral("Unknown error")));
    }
    return false;
}

} // namespace

void reportError(ErrorStyle style, QStringView procedure, const Where &where, const std::exception &error,
                 const std::source_location &location)
{
    Message_Box(errorBox(style, procedure, where, error, location));
}

bool guarded(ErrorStyle style, QStringView procedure, const Where &where, const std::function<void()> &work,
             const std::source_location &location)
{
    return run(work, [&](const std::exception &e) { reportError(style, procedure, where, e, location); });
}

bool guardedOnce(ConditionBox &box, ErrorStyle style, QStringView procedure, const Where &where,
                 const std::function<void()> &work, const std::source_location &location)
{
    const bool ok = run(work, [&](const std::exception &e) { box.show(errorBox(style, procedure, where, e, location)); });
    if (ok)
        box.clear();
    return ok;
}

} // namespace tev
