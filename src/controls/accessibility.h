#pragma once

#include <QString>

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

} // namespace Accessibility
