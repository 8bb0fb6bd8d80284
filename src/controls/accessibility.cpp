#include "accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>

namespace Accessibility {

namespace {

// The role a marked control reads as (a QAccessible::Role); unset on every other control.
constexpr char kRole[] = "tavrinAccessibleRole";
// Set on a marked control that acts on a mouse press.
constexpr char kPressable[] = "tavrinAccessiblePressable";

// Delivers a click at the control's centre: press and release, as the mouse would. The owner's
// mouse-down handler reacts to the press.
void click(QWidget *control)
{
    const QPointF local = QRectF(control->rect()).center();
    const QPointF global = control->mapToGlobal(local);
    const QPointer<QWidget> guard(control);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    if (!guard) // the handler may close the window that held the control
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
}

// A control read in a role of its own, a link or a picture, that may act on a mouse press. Its
// name is the accessible name set on it, else the text of a label.
class MarkedControl : public QAccessibleWidget
{
public:
    MarkedControl(QWidget *control, QAccessible::Role role)
        : QAccessibleWidget(control, role)
    {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        const auto *label = qobject_cast<const QLabel *>(widget());
        if (!label)
            return text;
        text = label->text();
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (role() == QAccessible::Link)
            state.linked = true;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable())
            names << pressAction();
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !pressable()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (widget()->isEnabled())
            click(widget());
    }

private:
    bool pressable() const { return widget()->property(kPressable).toBool(); }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *control = qobject_cast<QWidget *>(object);
    if (!control)
        return nullptr;
    const QVariant role = control->property(kRole);
    if (!role.isValid())
        return nullptr;
    return new MarkedControl(control, QAccessible::Role(role.toInt()));
}

void setRole(QWidget *control, QAccessible::Role role, bool pressable)
{
    control->setProperty(kPressable, pressable);
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (control->property(kRole) == QVariant(int(role)))
        return;
    control->setProperty(kRole, int(role));
    // An interface made before the control was marked was made without the role: it goes, and
    // the next reader to ask gets one from the factory.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(control);
    if (existing && existing->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void setName(QWidget *control, const QString &name, const QString &description)
{
    control->setAccessibleName(name);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

void setPrompt(QLabel *prompt, QWidget *field)
{
    prompt->setBuddy(field);
}

void setPicture(QWidget *picture, const QString &name, const QString &description)
{
    setRole(picture, QAccessible::Graphic, false);
    setName(picture, name, description);
}

void setPressablePicture(QWidget *picture, const QString &name, const QString &description)
{
    setRole(picture, QAccessible::Graphic, true);
    setName(picture, name, description);
}

void setLink(QLabel *label)
{
    setRole(label, QAccessible::Link, true);
}

QAccessibleInterface *cell(QAbstractItemView *view, int row, int column)
{
    QAccessibleInterface *whole = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *table = whole ? whole->tableInterface() : nullptr;
    return table ? table->cellAt(row, column) : nullptr;
}

void announceSelected(QAbstractItemView *view, int row, int column)
{
    // Nothing listens otherwise; asking for the cell would build its interface for nothing.
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface *found = cell(view, row, column)) {
        QAccessibleEvent event(found, QAccessible::Selection);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace Accessibility
