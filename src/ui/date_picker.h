#pragma once

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCalendarWidget;
class QLabel;

namespace zendrel {

struct DatePickerOptions {
    QDate initialDate;
    QDate firstDate;
    QDate lastDate;
    // The toolkit's own texts are English (United States).
    QString helpText = QStringLiteral("Select date");
    QString cancelText = QStringLiteral("Cancel");
    QString confirmText = QStringLiteral("OK");
};

// A calendar dialog for one day between firstDate and lastDate (both selectable); days outside
// cannot be chosen. The initial day is held within the bounds.
class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(const DatePickerOptions &options, QWidget *parent = nullptr);

    // The chosen day, or nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, DatePickerOptions options);

    QCalendarWidget *calendar() const { return m_calendar; }
    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);
    QDate firstDate() const;
    QDate lastDate() const;

private:
    void refreshHeader();

    QCalendarWidget *m_calendar;
    QLabel *m_help;
    QLabel *m_headline;
};

} // namespace zendrel
