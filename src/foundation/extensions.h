#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What one message box shows. A button whose caption is empty is not shown.
struct MessageBoxContent
{
    enum class Kind { Dialog, Plain };

    Kind kind = Kind::Dialog;
    QString message;     // the heading ("错误", "提示", ...)
    QString explanation; // the text to read
    QString actionButton;
    QString cancelButton;
    QString alternateButton;

    QStringList shownButtons() const;
};

// Shared helpers of the whole application: the modal message box and installation ids.
namespace Extensions {

// Shows a modal message box and returns once the user has closed it.
void MsgBox(const QString &message, const QString &explanation, const QStringList &buttons);
void MsgBox(const QString &message, const QString &explanation, const QString &button);

// The toolkit's plain message box (one text, one OK button), used for the network message.
void PlainMsgBox(const QString &text);

// Which buttons a MsgBox call shows, by the caption rules of the dialog.
MessageBoxContent messageBoxContent(const QString &message, const QString &explanation,
                                    const QStringList &buttons);

// Every message box goes through one presenter. Production shows a modal QMessageBox with
// plain text; tests install a recorder. Returns the presenter that was installed before.
using MessagePresenter = std::function<void(const MessageBoxContent &)>;
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// A version-4 RFC 4122 identifier from the system's secure random source, 36 characters.
QString getGUID();

} // namespace Extensions
