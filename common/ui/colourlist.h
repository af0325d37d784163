#pragma once
// ColourList — a list of text lines with colour markup ("\" and a hex digit
// switch to one of the 16 standard colours, "\\" prints a backslash), the
// newest line kept in view, one selected line on light yellow. Outside text
// is drawn as text, never interpreted otherwise. Bounded: the oldest lines go
// when it holds more than its limit. A feed is drawn at most every
// kViewMs: a line after a quiet spell shows at once, the lines of a busy
// feed a few times a second together (painting text costs far more than
// reading it).
#include <QAbstractScrollArea>
#include <QStringList>
#include <QTimer>

namespace tev {

struct ColouredRun {
    int colour;
    QString text;
};
// The runs of one marked-up line (text starts black).
QList<ColouredRun> colourRuns(QStringView line);

class ColourList final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ColourList(QWidget *parent = nullptr, int limit = 20000);
    static constexpr qsizetype kMaxCharacters = 2 * 1024 * 1024;   // 4 MB of text
    static constexpr int kViewMs = 250;
    void addItem(const QString &line);   // AddItem
    void clearList();                    // clearList
    // Adding keeps the newest line in view (a feed); off: the view stays at the top.
    void setFollowNewest(bool on) { m_followNewest = on; }
    const QStringList &lines() const { return m_lines; }
    qint64 received() const { return m_received; }   // lines added since it was made, the gone ones too
    int selected() const { return m_selected; }
    void setSelected(int row);
    int lineHeight() const;
    // The row under a point of the viewport (the first shown row plus whole
    // line heights), whether or not a line is there.
    int rowAt(QPoint viewportPoint) const;

Q_SIGNALS:
    void lineClicked(int row, const QString &line);
    // Any button on a line (the viewport's pixel); before lineClicked.
    void linePressed(int row, Qt::MouseButton button, QPoint viewportPoint);
    void mouseMovedTo(QPoint viewportPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScroll(bool toEnd);
    void syncView();    // the scroll bar as the lines are now, the newest in view when following
    void showAdded();   // and drawn
    QTimer m_viewTimer;
    bool m_addedUnshown = false;
    int m_droppedUnshown = 0;   // oldest lines gone since the last drawing (rows shown are that far behind)
    QStringList m_lines;
    qsizetype m_characters = 0;
    qint64 m_received = 0;
    int m_selected = -1;
    int m_limit;
    bool m_followNewest = true;
};

} // namespace tev
