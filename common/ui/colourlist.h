#pragma once
// ColourList — a list of text lines with colour markup ("\" and a hex digit
// switch to one of the 16 standard colours, "\\" prints a backslash), the
// newest line kept in view, one selected line on light yellow. Outside text
// is drawn as text, never interpreted otherwise. Bounded: the oldest lines go
// when it holds more than its limit.
#include <QAbstractScrollArea>
#include <QStringList>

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
    void addItem(const QString &line);   // AddItem
    void clearList();                    // clearList
    const QStringList &lines() const { return m_lines; }
    int selected() const { return m_selected; }
    int lineHeight() const;

Q_SIGNALS:
    void lineClicked(int row, const QString &line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScroll(bool toEnd);
    QStringList m_lines;
    qsizetype m_characters = 0;
    int m_selected = -1;
    int m_limit;
};

} // namespace tev
