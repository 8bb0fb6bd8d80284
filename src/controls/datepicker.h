#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

// A date-only picker shown as an editable date field, with a "今" button that picks today.
class DatePicker : public QWidget
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    // The date in SQL form, four-digit year, two-digit month and day joined by "-".
    QString sqlDate() const;

    // Names the picker and its field for assistive tools: what the date is for.
    void setAccessibleNames(const QString &name);

    QDateEdit *field() const { return m_field; }
    QToolButton *todayButton() const { return m_today; }

signals:
    void dateChanged(const QDate &date);

private:
    QDateEdit *m_field;
    QToolButton *m_today;
};
