#pragma once

#include <QString>

class QAbstractItemView;
class QAccessibleInterface;
class QLabel;
class QWidget;

// What assistive tools (screen readers) read about a control, set without changing anything
// shown: no text, size or position moves. Every window names its controls through these.
namespace Accessibility {

// Names a control that has no prompt of its own; a description, when given, says what it does.
void setName(QWidget *control, const QString &name, const QString &description = QString());

// Makes prompt the label of field: the field is read by the prompt's text and a mnemonic in the
// prompt, if it has one, moves the focus to the field.
void setPrompt(QLabel *prompt, QWidget *field);

// A picture: read as a graphic with its name and description.
void setPicture(QWidget *picture, const QString &name, const QString &description = QString());

// A picture that reacts to a click: read as a graphic with its name and description, and
// pressable by assistive tools, which deliver the press as a click at its centre.
void setPressablePicture(QWidget *picture, const QString &name, const QString &description);

// A label that looks like a link and acts on a mouse press: read as a link by its text, and
// pressable by assistive tools, which deliver the press as a click at its centre. One call, in
// the link label's constructor.
void setLink(QLabel *label);

// The cell at a row (as the view shows its rows, top to bottom) and column of an item view, as
// assistive tools see it; null when there is none.
QAccessibleInterface *cell(QAbstractItemView *view, int row, int column);

// Tells assistive tools that the cell has become the view's selection. A view says so itself
// while it has the focus; this is for a selection made from elsewhere (a find field).
void announceSelected(QAbstractItemView *view, int row, int column);

} // namespace Accessibility
