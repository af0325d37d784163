/*
 * Routes every box either to a recorder or to the presenter the GUI installed. The recorder is
 * used when running headless or when no presenter is set. The presenter is guarded so a box
 * identical to one still open is not stacked. Headless boxes go to the in-process list, the
 * warning log and, optionally, a file. Their answer comes from the environment or from the
 * request's default. ConditionBox adds its own memory of the last box shown, on top of this guard.
 */
#include "common/messagebox.h"

#include "common/logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>


namespace tev {
namespace {

QStringList g_recorded;
BoxPresenter g_presenter = nullptr;
QSet<QString> g_open;   // boxes on screen now, by title and text

QString oneLine(const QString &text)
{
    QString line = text;
    // CRLF is replaced first so it becomes one separator, not two: "a\r\nb" gives "a | b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" | "))
        .replace(QLatin1Char('\r'), QLatin1String(" | "))
        .replace(QLatin1Char('\n'), QLatin1String(" | "));
    return line;
}

QString titleOf(const BoxRequest &r)
{
    if (!r.title.isEmpty())
        return r.title;
    // Without an application object there is no application name to ask for, so a fixed title
    // stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("TevLog");
}

// TEVLOG_BOX_ANSWER (Yes, No, Ok, Cancel) answers a headless box that offers it;
// otherwise the box's default answer.
BoxAnswer headlessAnswer(const BoxRequest &r)
{
    const QString wanted = qEnvironmentVariable("TEVLOG_BOX_ANSWER");
    const bool yesNo = r.buttons == BoxButtons::YesNo || r.buttons == BoxButtons::YesNoCancel;
    if (wanted == u"Yes" && yesNo)
        return BoxAnswer::Yes;
    if (wanted == u"No" && yesNo)
        return BoxAnswer::No;
    if (wanted == u"Cancel" && (r.buttons == BoxButtons::OkCancel || r.buttons == BoxButtons::YesNoCancel))
        return BoxAnswer::Cancel;
    // An unset variable, or an answer the buttons do not offer (such as "No" for an Ok box), falls
    // back to the default.
    return r.defaultAnswer;
}

} // namespace

bool headless() { return qEnvironmentVariable("TEVLOG_HEADLESS") == u"1"; }

void recordHeadlessBox(const QString &title, const QString &text)
{
    const QString line = title + QLatin1String(": ") + oneLine(text);
    g_recorded.append(line);
    // On standard error and, for after the contest, in the program's log.
    qCWarning(lcWindows).noquote() << "box" << line;
    const QString logPath = qEnvironmentVariable("TEVLOG_BOX_LOG");
    if (!logPath.isEmpty()) {
        QFile log(logPath);
        if (log.open(QIODevice::Append))
            log.write(line.toUtf8() + '\n');
    }
}

BoxAnswer Message_Box(const BoxRequest &request)
{
    const QString title = titleOf(request);
    if (headless() || !g_presenter) {
        recordHeadlessBox(title, request.text);
        return headlessAnswer(request);
    }
    // What a box said is still in the program's log after the contest.
    qCWarning(lcWindows).noquote() << "box" << title + QLatin1String(": ") + oneLine(request.text);
    // A NUL joins title and text, so two different pairs cannot form the same key by shifting
    // characters across the join.
    const QString condition = title + QChar(0) + request.text;
    if (g_open.contains(condition))
        return request.defaultAnswer;
    g_open.insert(condition);
    BoxRequest shown = request;
    shown.title = title;
    // While the presenter's box is open, a repeat of it returns its default at the check above
    // instead of opening a second box.
    const BoxAnswer answer = g_presenter(shown);
    g_open.remove(condition);
    return answer;
}

QStringList recordedBoxes() { return g_recorded; }
void clearRecordedBoxes() { g_recorded.clear(); }
void setBoxPresenter(BoxPresenter presenter) { g_presenter = presenter; }

void ConditionBox::show(const BoxRequest &request)
{
    // The last condition stays remembered after its box closes. A repeat is dropped until clear()
    // is called or a different box comes.
    const QString condition = request.title + u'\n' + request.text;
    if (condition == m_shown)
        return;
    m_shown = condition;
    Message_Box(request);
}

} // namespace tev
