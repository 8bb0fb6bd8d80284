#pragma once

#include "foundation/extensions.h"

#include <QList>

#include <functional>

// Records every message box instead of showing it; restores the previous presenter when it
// goes. A test can react to a box (e.g. close a window) through onShow.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous = Extensions::setMessagePresenter([this](const MessageBoxContent &c) {
            boxes.append(c);
            if (onShow)
                onShow(c);
        });
    }
    ~MessageRecorder() { Extensions::setMessagePresenter(m_previous); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Heading and text of every box shown so far, then forgets them.
    QList<QPair<QString, QString>> take()
    {
        QList<QPair<QString, QString>> shown;
        for (const MessageBoxContent &c : std::as_const(boxes))
            shown.append({c.message, c.explanation});
        boxes.clear();
        return shown;
    }

    QList<MessageBoxContent> boxes;
    std::function<void(const MessageBoxContent &)> onShow;

private:
    Extensions::MessagePresenter m_previous;
};

using Box = QPair<QString, QString>;
using Boxes = QList<Box>;
