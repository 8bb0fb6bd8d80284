#pragma once

#include <QFont>

class QWidget;

// Every font size this client sets goes through here. A designed size is in
// device-independent pixels, the unit of every position and size the windows are laid out in: text
// then keeps its proportion to the label or row drawn around it at any scaling. Points would
// follow the screen's logical DPI instead and outgrow their boxes (a 20-point title is 27 pixels
// high at 96 DPI, in a 37-pixel label).
namespace FontSize {

// The font at the designed size.
QFont designed(QFont font, int size);
// Gives the widget's own font the designed size.
void apply(QWidget *widget, int size);

} // namespace FontSize
