/*
 * Makes a label show its text literally, centred, and deaf to mouse and keyboard.
 */
#include "plainlabel.h"

#include <QLabel>

namespace PlainLabel {

void setUp(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}

} // namespace PlainLabel
