#include "extensions.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>

#include <array>

namespace {

void showModal(const MessageBoxContent &content)
{
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    if (content.kind == MessageBoxContent::Kind::Plain) {
        box.setText(content.explanation);
        // A caption of our own: Qt's translation would make its standard button "确定".
        box.setDefaultButton(box.addButton(content.actionButton, QMessageBox::AcceptRole));
        box.exec();
        return;
    }
    box.setIcon(QMessageBox::Information);
    box.setText(content.message);
    box.setInformativeText(content.explanation);
    // The explanation often is the service's own text: it is shown as plain text, never as
    // rich text with links.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setOpenExternalLinks(false);
        informative->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QPushButton *action = nullptr;
    if (!content.actionButton.isEmpty())
        action = box.addButton(content.actionButton, QMessageBox::AcceptRole);
    if (!content.cancelButton.isEmpty())
        box.addButton(content.cancelButton, QMessageBox::RejectRole);
    if (!content.alternateButton.isEmpty())
        box.addButton(content.alternateButton, QMessageBox::ActionRole);
    if (action)
        box.setDefaultButton(action);
    box.exec();
}

// A box shows as much of a text as a person reads; the service's text could be megabytes,
// which would only freeze the box. Cut between characters, never inside one.
QString readable(const QString &text)
{
    constexpr qsizetype kMaxCharacters = 4000;
    if (text.size() <= kMaxCharacters)
        return text;
    qsizetype cut = kMaxCharacters;
    if (text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

Extensions::MessagePresenter &presenter()
{
    static Extensions::MessagePresenter current = showModal;
    return current;
}

} // namespace

QStringList MessageBoxContent::shownButtons() const
{
    QStringList shown;
    for (const QString *b : {&actionButton, &cancelButton, &alternateButton}) {
        if (!b->isEmpty())
            shown << *b;
    }
    return shown;
}

namespace Extensions {

MessageBoxContent messageBoxContent(const QString &message, const QString &explanation,
                                    const QStringList &buttons)
{
    MessageBoxContent content;
    content.message = readable(message);
    content.explanation = readable(explanation);
    // The action button shows the first caption, or is hidden when it is empty (or absent).
    content.actionButton = buttons.value(0);
    if (buttons.size() >= 2)
        content.cancelButton = buttons.at(1);
    // The alternate button is used only by an array of exactly three captions.
    if (buttons.size() == 3)
        content.alternateButton = buttons.at(2);
    return content;
}

void MsgBox(const QString &message, const QString &explanation, const QStringList &buttons)
{
    const MessageBoxContent content = messageBoxContent(message, explanation, buttons);
    // Copy first: a presenter may replace itself while its box is open.
    const MessagePresenter show = presenter();
    show(content);
}

void MsgBox(const QString &message, const QString &explanation, const QString &button)
{
    MsgBox(message, explanation, QStringList{button, QString(), QString()});
}

void PlainMsgBox(const QString &text)
{
    MessageBoxContent content;
    content.kind = MessageBoxContent::Kind::Plain;
    content.explanation = readable(text);
    content.actionButton = QStringLiteral("OK");
    const MessagePresenter show = presenter();
    show(content);
}

MessagePresenter setMessagePresenter(MessagePresenter next)
{
    MessagePresenter previous = std::move(presenter());
    presenter() = next ? std::move(next) : MessagePresenter(showModal);
    return previous;
}

QString getGUID()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4)
           + u'-' + hex.mid(20, 12);
}

} // namespace Extensions
