#pragma once
// Every modal box of every program goes through Message_Box.
//
// With TEVLOG_HEADLESS=1 (tests, CI) a box is not shown: its title and text
// go to standard error, into an in-process record and, when TEVLOG_BOX_LOG
// names a file, into that file (one line per box), and the default answer
// comes back at once (or the one TEVLOG_BOX_ANSWER names, when the box
// offers it), so nothing ever waits for a person.
//
// In a session with a screen, a box whose title and text equal a box that is
// still open is not shown again (a timer that meets the same error on every
// tick must not stack boxes inside nested event loops); the default answer
// comes back instead.
#include <QString>
#include <QStringList>

namespace tev {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };
enum class BoxIcon { None, Information, Warning, Critical, Question };

struct BoxRequest {
    QString text;
    QString title;   // empty: the program's name
    BoxButtons buttons = BoxButtons::Ok;
    BoxAnswer defaultAnswer = BoxAnswer::Ok;
    BoxIcon icon = BoxIcon::None;
};

BoxAnswer Message_Box(const BoxRequest &request);
inline void Message_Box(const QString &text, const QString &title = {})
{
    BoxRequest r;
    r.text = text;
    r.title = title;
    Message_Box(r);
}

// The box of a check that repeats (a timer meeting a missing file): shown
// once per condition, and again only after the condition went away or
// another one came.
class ConditionBox {
public:
    void show(const BoxRequest &request);
    void show(const QString &text, const QString &title)
    {
        BoxRequest r;
        r.text = text;
        r.title = title;
        show(r);
    }
    void clear() { m_shown.clear(); }   // the condition went away

private:
    QString m_shown;
};

bool headless();

// Headless boxes of this process so far.
QStringList recordedBoxes();
void clearRecordedBoxes();
// Records a box that a caller shows in a window of its own (Dialog).
void recordHeadlessBox(const QString &title, const QString &text);

// The GUI library installs the presenter that shows a real box.
using BoxPresenter = BoxAnswer (*)(const BoxRequest &);
void setBoxPresenter(BoxPresenter presenter);

} // namespace tev
