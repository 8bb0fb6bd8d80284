#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// The labels of the information windows: centred plain text that cannot be selected, named for
// assistive tools by what it says.
namespace InfoLabel {

// A label of window at its designed place, showing text.
// A fontSize (see FontSize) of 0 keeps the system font's size.
QLabel *add(QWidget *window, const QString &name, const QString &text, const QRect &geometry,
            int fontSize = 0);

// Shows text in a label made by add(). The label keeps its designed place while the text fits;
// a wider text (a long host name, a large font) widens it evenly about the same centre, up to
// the window's width, rather than being cut off at both ends.
void setText(QLabel *label, const QString &text);

} // namespace InfoLabel
