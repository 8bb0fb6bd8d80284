#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

// A row of captioned segments of given widths, exactly one of them selected once the user has
// pressed one. It never takes the keyboard focus.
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

private:
    QButtonGroup *m_group;
    QHBoxLayout *m_layout;
};
