/*
 * Implements a date picker made of a help caption, a headline with the selected day and a styled
 * calendar limited to the option bounds. The headline follows every change of selection. pick
 * places a new picker in a dialog with cancel and confirm buttons. It copies the date inside
 * canClose, while the picker still exists, and hands the result to the awaiting coroutine through
 * a shared pointer.
 */
#include "ui/date_picker.h"

#include "ui/calendar_style.h"
#include "ui/dialog_host.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace zendrel {

namespace {
// An invalid date becomes today. It is then raised to first or lowered to last, with each bound
// applied only when valid; for example, a start before first becomes first.
QDate clampDate(const QDate &d, const QDate &first, const QDate &last)
{
    QDate result = d.isValid() ? d : QDate::currentDate();
    if (first.isValid() && result < first)
        result = first;
    if (last.isValid() && result > last)
        result = last;
    return result;
}
} // namespace

DatePicker::DatePicker(const DatePickerOptions &options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("datePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_help = new QLabel(options.helpText, this);
    m_help->setObjectName(QStringLiteral("datePickerHelp"));
    m_help->setProperty("role", QStringLiteral("caption"));
    m_help->setTextFormat(Qt::PlainText);
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("datePickerHeadline"));
    m_headline->setStyleSheet(QStringLiteral("font-size: 28px;"));
    column->addWidget(m_help);
    column->addWidget(m_headline);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    styleCalendar(m_calendar);
    if (options.firstDate.isValid())
        m_calendar->setMinimumDate(options.firstDate);
    if (options.lastDate.isValid())
        m_calendar->setMaximumDate(options.lastDate);
    const QDate initial = clampDate(options.initialDate, options.firstDate, options.lastDate);
    m_calendar->setSelectedDate(initial);
    // The calendar shows the month of the starting day rather than the current month.
    m_calendar->setCurrentPage(initial.year(), initial.month());
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePicker::refreshHeader);
    column->addWidget(m_calendar);
    // selectionChanged only covers later changes, so the headline is filled once here for the
    // starting day.
    refreshHeader();
}

QDate DatePicker::selectedDate() const { return m_calendar->selectedDate(); }

void DatePicker::setSelectedDate(const QDate &date)
{
    // QCalendarWidget itself holds the day within its bounds.
    m_calendar->setSelectedDate(date);
}

QDate DatePicker::firstDate() const { return m_calendar->minimumDate(); }
QDate DatePicker::lastDate() const { return m_calendar->maximumDate(); }

void DatePicker::refreshHeader()
{
    // The text uses the default locale's weekday and month abbreviations, for example a short
    // weekday, a short month and the day number.
    m_headline->setText(QLocale().toString(selectedDate(), QStringLiteral("ddd, MMM d")));
}

QCoro::Task<std::optional<QDate>> DatePicker::pick(QWidget *parent, DatePickerOptions options)
{
    auto *picker = new DatePicker(options);
    QPointer<DatePicker> alive(picker);
    // The date starts out invalid and is set only on confirm. It is shared because the canClose
    // lambda is moved into the dialog options, yet the coroutine reads the date after the dialog
    // closes.
    auto chosen = std::make_shared<QDate>();
    DialogOptions o;
    o.content = picker;
    o.maxWidth = 420;
    o.initialFocus = picker->calendar();
    o.objectName = QStringLiteral("datePickerDialog");
    o.buttons = {
        DialogButton{.text = options.cancelText},
        DialogButton{.text = options.confirmText},
    };
    // Index 1 is the confirm button, the second in the list. The QPointer check skips reading a
    // picker that is already gone, and returning true lets either button close the dialog.
    o.canClose = [alive, chosen](int index) {
        if (index == 1 && alive)
            *chosen = alive->selectedDate();
        return true;
    };
    const int answer = co_await DialogHost::open(parent, std::move(o));
    // Any answer except confirm yields nothing, and so does a confirm whose date was never
    // captured.
    if (answer != 1 || !chosen->isValid())
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace zendrel
