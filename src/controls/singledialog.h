#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>

// The one window of its kind (the login, about and contact windows): at most one is open, the
// kind remembers it until it closes, and every way out (a button, Escape, the close box) ends
// in done(), after which the next use makes a new one.
//
// Window derives from SingleDialog<Window>. Its Event_Open, when it has one, runs the first time
// the window is shown by the program; its Event_KeyDown sees every key first. Escape is that
// handler's to act on (it closes the window): the dialog's own Escape is not run after it.
template <typename Window>
class SingleDialog : public QDialog
{
public:
    // The open window of this kind, without making one.
    static Window *existing() { return s_window; }

    void done(int result) override
    {
        if (s_window == this)
            s_window = nullptr;
        QDialog::done(result);
    }

protected:
    using QDialog::QDialog;

    // Makes window the one of this kind.
    static Window *remember(Window *window)
    {
        s_window = window;
        return window;
    }

    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if constexpr (requires(Window * w) { w->Event_Open(); }) {
            if (!m_opened && !event->spontaneous()) {
                m_opened = true;
                static_cast<Window *>(this)->Event_Open();
            }
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (static_cast<Window *>(this)->Event_KeyDown(event->key()))
            return;
        if (event->key() != Qt::Key_Escape)
            QDialog::keyPressEvent(event);
    }

private:
    static inline QPointer<Window> s_window;
    bool m_opened = false;
};
