/*
 * Returns a parent-owned QTextEdit, read-only unless told otherwise, with rich text, undo history
 * and its context menu switched off.
 */
#include "common/ui/textview.h"

#include <QTextEdit>

namespace tev {

QTextEdit *plainTextView(QWidget *parent, const char *objectName, bool readOnly)
{
    auto *view = new QTextEdit(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setReadOnly(readOnly);
    view->setAcceptRichText(false);
    view->setUndoRedoEnabled(false);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

} // namespace tev
