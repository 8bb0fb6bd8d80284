#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QKeyEvent;

// A row of captioned segments of given widths, exactly one of them selected once the user has
// pressed one. It is one tab stop, the selected segment (the first while none is), and the arrow
// keys press the segment beside the focused one; a click leaves the focus where it was.
class SegmentedButton : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedButton(QWidget *parent = nullptr);

    void addSegment(const QString &caption, int width);
    int segmentCount() const;
    QAbstractButton *segment(int index) const;

    // -1 when no segment is selected.
    int selectedSegment() const;
    // Selects a segment without emitting segmentPressed; -1 selects none.
    void setSelectedSegment(int index);

signals:
    // The user pressed a segment (also the one already selected); it is selected by then.
    void segmentPressed(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool arrowKey(QAbstractButton *focused, const QKeyEvent *key);

    QButtonGroup *m_group;
    QHBoxLayout *m_layout;
};
