#pragma once

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCalendarWidget;
class QLabel;

namespace zendrel {

struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange &) const = default;
};

struct DateRangePickerOptions {
    std::optional<DateRange> initialRange;
    QDate firstDate;
    QDate lastDate;
    QString helpText = QStringLiteral("Select range");
    QString cancelText = QStringLiteral("Cancel");
    QString confirmText = QStringLiteral("Save");
};

// A calendar dialog for a range of days between firstDate and lastDate: the first tap picks the
// start, the second the end (a day before the start starts again from it). A range of one day is
// a start without an end.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    explicit DateRangePicker(const DateRangePickerOptions &options, QWidget *parent = nullptr);

    // The chosen range, or nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<DateRange>> pick(QWidget *parent, DateRangePickerOptions options);

    QCalendarWidget *calendar() const { return m_calendar; }
    // Acts as a tap on the day (days outside the bounds are ignored).
    void tapDate(const QDate &date);
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // The range so far (end = start when only the start is chosen); nothing before a tap.
    std::optional<DateRange> range() const;

signals:
    void rangeChanged();

private:
    void paintRange();
    void updateConfirm();
    void refreshHeader();

    QCalendarWidget *m_calendar;
    QLabel *m_headline;
    QString m_confirmText;
    QDate m_start;
    QDate m_end;
    QDate m_paintedFrom;
    QDate m_paintedTo;
};

} // namespace zendrel
