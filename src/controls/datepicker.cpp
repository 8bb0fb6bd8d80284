#include "datepicker.h"

#include "accessibility.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QToolButton>

DatePicker::DatePicker(QWidget *parent)
    : QWidget(parent)
    , m_field(new QDateEdit(QDate::currentDate(), this))
    , m_today(new QToolButton(this))
{
    m_field->setObjectName(QStringLiteral("DatePickerField"));
    m_field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_field->setCalendarPopup(false);
    m_field->setMinimumDate(QDate(1900, 1, 1));
    m_field->setMaximumDate(QDate(9999, 12, 31));
    m_today->setObjectName(QStringLiteral("DatePickerToday"));
    m_today->setText(QStringLiteral("今"));
    m_today->setFocusPolicy(Qt::NoFocus);
    // "今" alone says little when read out.
    Accessibility::setName(m_today, QStringLiteral("今天"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_today);
    // A compound control: it takes the field's focus policy so that setTabOrder() moves it, with
    // the field inside, as one stop. A container left behind in the focus chain would pull Tab
    // back into the field.
    setFocusPolicy(m_field->focusPolicy());
    setFocusProxy(m_field);

    connect(m_field, &QDateEdit::dateChanged, this, &DatePicker::dateChanged);
    connect(m_today, &QToolButton::clicked, this, [this] { setDate(QDate::currentDate()); });
}

void DatePicker::setAccessibleNames(const QString &name)
{
    // The field is where the focus goes; the picker around it is read when it is entered.
    Accessibility::setName(this, name);
    Accessibility::setName(m_field, name);
}

QDate DatePicker::date() const
{
    return m_field->date();
}

void DatePicker::setDate(const QDate &date)
{
    m_field->setDate(date);
}

QString DatePicker::sqlDate() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}
