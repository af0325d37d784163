#pragma once
// A text view for outside text: no rich text (pasted or inserted text is
// plain text), no undo history to grow, no context menu of its own.
class QTextEdit;
class QWidget;

namespace tev {

QTextEdit *plainTextView(QWidget *parent, const char *objectName, bool readOnly = true);

} // namespace tev
