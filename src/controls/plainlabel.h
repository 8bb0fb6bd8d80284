#pragma once

#include <QRect>
#include <QString>

class QLabel;

// Labels that show the service's names and values.
namespace PlainLabel {

// Shows text as it comes (never as markup), centred and not selectable.
void setUp(QLabel *label);

// Names, places and sets up the label, and gives it its first text.
template <typename L>
L *place(L *label, const QString &name, const QRect &geometry, const QString &text = QString())
{
    label->setObjectName(name);
    label->setGeometry(geometry);
    setUp(label);
    label->setText(text);
    return label;
}

template <typename L>
L *place(L *label, const char *name, const QRect &geometry, const QString &text = QString())
{
    return place(label, QString::fromLatin1(name), geometry, text);
}

} // namespace PlainLabel
