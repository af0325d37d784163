/*
 * Makes message boxes requested through the program's box interface appear as real Qt message
 * boxes. showQtBox maps a request's icon and button set to QMessageBox, marks the button for the
 * request's default answer, and turns the pressed standard button back into an answer.
 * startGuiProgram names the application and installs this presenter.
 */
#include "common/ui/gui.h"

#include "common/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace tev {
namespace {

BoxAnswer showQtBox(const BoxRequest &r)
{
    QMessageBox box;
    box.setWindowTitle(r.title);
    box.setTextFormat(Qt::PlainText);   // box texts can carry outside text
    QString text = r.text;
    // CR LF and lone CR both become LF, so a text with Windows line ends does not show extra
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (r.icon) {
    case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case BoxIcon::None: break;
    }
    struct Choice { BoxAnswer answer; QMessageBox::StandardButton button; };
    QList<Choice> choices;
    switch (r.buttons) {
    case BoxButtons::Ok: choices = {{BoxAnswer::Ok, QMessageBox::Ok}}; break;
    case BoxButtons::OkCancel: choices = {{BoxAnswer::Ok, QMessageBox::Ok}, {BoxAnswer::Cancel, QMessageBox::Cancel}}; break;
    case BoxButtons::YesNo: choices = {{BoxAnswer::Yes, QMessageBox::Yes}, {BoxAnswer::No, QMessageBox::No}}; break;
    case BoxButtons::YesNoCancel:
        choices = {{BoxAnswer::Yes, QMessageBox::Yes}, {BoxAnswer::No, QMessageBox::No}, {BoxAnswer::Cancel, QMessageBox::Cancel}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices) {
        buttons |= c.button;
        // Only a button that is part of the chosen set becomes the default; a default answer
        // outside the set leaves Qt's own choice.
        if (c.answer == r.defaultAnswer)
            box.setDefaultButton(c.button);
    }
    box.setStandardButtons(buttons);
    const int pressed = box.exec();
    for (const Choice &c : choices)
        if (c.button == pressed)
            return c.answer;
    // A result that matches no choice in the set returns the request's default answer.
    return r.defaultAnswer;
}

} // namespace

void installGuiMessageBoxes() { setBoxPresenter(&showQtBox); }

void startGuiProgram(const QString &name)
{
    QApplication::setApplicationName(name);
    // The program keeps running with no window open; ending it is left to the host.
    QApplication::setQuitOnLastWindowClosed(false);
    installGuiMessageBoxes();
}

} // namespace tev
