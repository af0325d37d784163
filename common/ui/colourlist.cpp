/*
 * Draws a bounded list of colour-marked lines in a scroll area. addItem stores each line, drops
 * the oldest ones past the line or character limit, and only marks the view as stale. A
 * single-shot timer then limits redrawing to one every kViewMs. syncView makes the scroll bar fit
 * the lines, either following the newest line or keeping the rows in view on the same lines.
 * paintEvent and rowAt both take into account lines dropped since the last drawing, so clicks land
 * on the lines the user saw.
 */
#include "common/ui/colourlist.h"

#include "common/ui/palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace tev {

QList<ColouredRun> colourRuns(QStringView line)
{
    // The first run is colour 0 with no text; each marker adds a run. For example, "x\Ay\\z" gives
    // {0,"x"} and {10,"y\z"}.
    QList<ColouredRun> runs{{0, {}}};
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size()) {
            const QChar next = line[i + 1];
            if (next == u'\\') {
                runs.last().text += u'\\';
                ++i;
                continue;
            }
            bool ok = false;
            // A one-character hex parse accepts 0 to F and gives colours 0 to 15. Any other
            // character after a backslash fails, so the backslash and that character are drawn as
            // text; a trailing backslash is also drawn.
            const int colour = QString(next).toInt(&ok, 16);
            if (ok) {
                runs.append(ColouredRun{colour, QString()});
                ++i;
                continue;
            }
        }
        runs.last().text += line[i];
    }
    return runs;
}

ColourList::ColourList(QWidget *parent, int limit) : QAbstractScrollArea(parent), m_limit(limit)
{
    setFont(QFont(QStringLiteral("Courier New"), 10));
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(p);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    viewport()->setMouseTracking(true);
    // The timer is single-shot and coarse, so a busy feed is drawn at most once every kViewMs.
    m_viewTimer.setSingleShot(true);
    m_viewTimer.setTimerType(Qt::CoarseTimer);
    m_viewTimer.setInterval(kViewMs);
    // If nothing arrived during the interval, the timer stays stopped, so the next addItem draws
    // at once.
    connect(&m_viewTimer, &QTimer::timeout, this, [this] {
        if (m_addedUnshown) {
            showAdded();
            m_viewTimer.start();   // still busy: the next lines wait their turn too
        }
    });
}

int ColourList::lineHeight() const { return std::max(1, fontMetrics().height()); }

void ColourList::updateScroll(bool toEnd)
{
    const int fit = std::max(1, viewport()->height() / lineHeight());
    QScrollBar *bar = verticalScrollBar();
    // The extra 1 lets the last line scroll up one row. For example, 100 lines with 20 rows that
    // fit give a maximum of 81; 5 lines give 0.
    bar->setRange(0, std::max(0, int(m_lines.size()) - fit + 1));
    bar->setPageStep(fit);
    if (toEnd)
        bar->setValue(bar->maximum());
}

void ColourList::addItem(const QString &line)
{
    m_lines.append(line);
    m_characters += line.size();
    ++m_received;
    // As many lines as the limit, and no more text than kMaxCharacters: a
    // flood of long lines cannot take the memory.
    while (m_lines.size() > 1 && (m_lines.size() > m_limit || m_characters > kMaxCharacters)) {
        m_characters -= m_lines.first().size();
        m_lines.removeFirst();
        ++m_droppedUnshown;
        // The selection follows its line up one row; if the selected line was the one dropped (row
        // 0), it becomes -1, meaning no selection.
        if (m_selected >= 0)
            --m_selected;
    }
    m_addedUnshown = true;
    // An active timer means a drawing happened recently; the timer's timeout will show these
    // lines.
    if (!m_viewTimer.isActive()) {
        showAdded();   // after a quiet spell: at once
        m_viewTimer.start();
    }
}

void ColourList::showAdded()
{
    syncView();
    viewport()->update();
}

void ColourList::syncView()
{
    if (!m_followNewest && m_droppedUnshown > 0) {
        // The rows in view stay the same lines.
        QScrollBar *bar = verticalScrollBar();
        // Blocks valueChanged so that this correction does not queue another repaint through the
        // update connection, including when called from paintEvent.
        const QSignalBlocker quiet(bar);
        bar->setValue(std::max(0, bar->value() - m_droppedUnshown));
    }
    m_droppedUnshown = 0;
    m_addedUnshown = false;
    updateScroll(m_followNewest);
}

void ColourList::setSelected(int row)
{
    m_selected = row >= 0 && row < m_lines.size() ? row : -1;
    viewport()->update();
}

// For example, with the scroll bar at 10, three lines dropped since drawing and a click in the
// third row, the line drawn there as 12 is now 10 + 2 - 3 = 9.
int ColourList::rowAt(QPoint point) const
{
    // Rows as drawn: lines gone since then moved every row up.
    return verticalScrollBar()->value() + point.y() / lineHeight() - m_droppedUnshown;
}

void ColourList::clearList()
{
    m_lines.clear();
    m_characters = 0;
    m_selected = -1;
    m_droppedUnshown = 0;
    m_addedUnshown = false;
    updateScroll(m_followNewest);
    viewport()->update();
}

void ColourList::paintEvent(QPaintEvent *)
{
    if (m_addedUnshown || m_droppedUnshown > 0)
        syncView();   // drawn for another reason (shown, uncovered, scrolled): with every line so far
    QPainter p(viewport());
    // Rows are drawn from the scroll bar value down until the viewport is full; each run starts
    // where the previous one's text ended, beginning 2 pixels in.
    p.fillRect(viewport()->rect(), Qt::white);
    const int h = lineHeight();
    const QFontMetrics m = fontMetrics();
    int y = 0;
    for (qsizetype row = verticalScrollBar()->value(); row < m_lines.size() && y < viewport()->height(); ++row, y += h) {
        if (row == m_selected)
            p.fillRect(QRect(0, y, viewport()->width(), h), QColor(255, 255, 150));
        int x = 2;
        for (const ColouredRun &run : colourRuns(m_lines[row])) {
            p.setPen(standardColour(run.colour));
            p.drawText(x, y + m.ascent(), run.text);
            x += m.horizontalAdvance(run.text);
        }
    }
}

void ColourList::mousePressEvent(QMouseEvent *event)
{
    if (m_lines.isEmpty())
        return;
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    if (row >= 0 && row < m_lines.size()) {
        m_selected = row;
        viewport()->update();
        Q_EMIT linePressed(row, event->button(), at);
        // A slot on linePressed may have changed or cleared the list, so the row is checked again
        // before it is read.
        if (row < m_lines.size())
            Q_EMIT lineClicked(row, m_lines[row]);
    }
}

void ColourList::mouseMoveEvent(QMouseEvent *event) { Q_EMIT mouseMovedTo(event->position().toPoint()); }

void ColourList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range is refit to the new height without jumping to the end; the scroll bar keeps its
    // value within the new range.
    updateScroll(false);
}

} // namespace tev
