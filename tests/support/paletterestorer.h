#pragma once

#include <QApplication>
#include <QPalette>

// Puts the application's palette back when it goes, also when a check fails on the way.
struct PaletteRestorer
{
    const QPalette saved = QApplication::palette();
    ~PaletteRestorer() { QApplication::setPalette(saved); }

    // A dark appearance: light text on a dark window.
    static void setDark()
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, QColor(30, 30, 30));
        palette.setColor(QPalette::WindowText, QColor(240, 240, 240));
        QApplication::setPalette(palette);
    }
};
