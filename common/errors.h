#pragma once
// The three forms of the error box that procedures show from their error
// handler, and the handler itself: guarded() runs a procedure, turns any
// exception into the box and returns, so the caller goes on.
#include "common/utilities.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <source_location>

namespace tev {

enum class ErrorStyle {
    Long,     // "Error n (d)" CR " in Line: l" CR "of Formular Modul m" CR "in procedure p"
    Short,    // "Err.n(d)" CR "Line:l" CR m CR p
    OneLine,  // "Error n (d) in procedure p of Modul m in Line: l"
};

// Where a procedure lives: a module ("Haupt"), a window ("DummyForm1"), or,
// for the short form, any text the caller gives ("Form Befehle").
struct Where {
    enum Kind { Module, Form, Text } kind;
    QString name;
    static Where module(QString n) { return {Module, std::move(n)}; }
    static Where form(QString n) { return {Form, std::move(n)}; }
    static Where text(QString n) { return {Text, std::move(n)}; }
};

QString errorText(ErrorStyle style, int number, QStringView description, QStringView procedure,
                  const Where &where, QStringView line);

// "file:line" of a place in our sources; stands for the host's line labels.
QString sourceLine(const std::source_location &location);

// Shows the error box for an exception caught in procedure.
void reportError(ErrorStyle style, QStringView procedure, const Where &where, const std::exception &error,
                 const std::source_location &location = std::source_location::current());

// Runs work; an exception becomes the error box. Returns false when it failed.
bool guarded(ErrorStyle style, QStringView procedure, const Where &where, const std::function<void()> &work,
             const std::source_location &location = std::source_location::current());

class ConditionBox;
// The same for a procedure that a timer runs again and again: the same
// failure shows its box once, again only after a run that went well.
bool guardedOnce(ConditionBox &box, ErrorStyle style, QStringView procedure, const Where &where,
                 const std::function<void()> &work,
                 const std::source_location &location = std::source_location::current());

} // namespace tev
