#pragma once

#include "stationsearchindex.h"

#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class SearchRouteStationListData;
class TavrinList;

// The find field over the route detail list. What is typed moves the list's current row to the
// next station that holds it in its name, pinyin code, telegraph code or TMIS number (codes in
// either case), and scrolls it into view; Return and F3 go on to the next, Shift+F3 back to the
// one before, wrapping at either end. Escape closes the field and leaves the found row
// current. A found row is selected as the arrow keys select one: it is not measured from.
class StationFindBar : public QObject
{
    Q_OBJECT

public:
    using Line = std::function<std::shared_ptr<const SearchRouteStationListData>()>;

    // line gives the line the list shows now (null before the first).
    StationFindBar(TavrinList *list, Line line);

    QLineEdit *field() const { return m_field; }
    // Shows the field with the focus in it, its text selected for typing over.
    void open();
    // Hides the field and gives the focus back to the list.
    void close();
    bool isOpen() const;

    // What each keystroke does: the first match from the current row on, that row itself
    // included (it may still match what has been added); false when nothing matches.
    bool findFromCurrent();
    // The next or previous match from the current row; false when nothing matches.
    bool findNext();
    bool findPrevious();
    // The field says it found nothing for its text.
    bool showsNoMatch() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool find(int from, StationSearchIndex::Direction direction);
    void showRow(int row);
    void showNoMatch(bool noMatch);
    void place();
    const StationSearchIndex &index();

    TavrinList *m_list;
    Line m_line;
    QLineEdit *m_field;
    QLabel *m_noMatch;
    // The index of the line it was built for; rebuilt when the list shows another.
    std::shared_ptr<const SearchRouteStationListData> m_indexed;
    StationSearchIndex m_index;
};
