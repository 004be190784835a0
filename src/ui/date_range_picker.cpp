/*
 * Builds a calendar widget for choosing a range of days, plus a coroutine that shows it in a
 * dialog. Each tap goes through tapDate, which moves m_start and m_end, then repaints the
 * highlighted days, rewrites the headline and enables or disables the dialog's confirm button.
 * pick reads range() inside the dialog's canClose check when the confirm button is pressed. The
 * confirm button is looked up by its text, so it must match the options' confirmText.
 */
#include "ui/date_range_picker.h"

#include "core/theme/app_theme.h"
#include "ui/calendar_style.h"
#include "ui/dialog_host.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <memory>

namespace zendrel {

DateRangePicker::DateRangePicker(const DateRangePickerOptions &options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dateRangePicker"));
    m_confirmText = options.confirmText;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *help = new QLabel(options.helpText, this);
    help->setObjectName(QStringLiteral("datePickerHelp"));
    help->setProperty("role", QStringLiteral("caption"));
    help->setTextFormat(Qt::PlainText);
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("datePickerHeadline"));
    m_headline->setStyleSheet(QStringLiteral("font-size: 24px;"));
    column->addWidget(help);
    column->addWidget(m_headline);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("dateRangeCalendar"));
    styleCalendar(m_calendar);
    if (options.firstDate.isValid())
        m_calendar->setMinimumDate(options.firstDate);
    if (options.lastDate.isValid())
        m_calendar->setMaximumDate(options.lastDate);
    // The start is raised to the lower bound and the end lowered to the upper bound. An end that
    // then falls before the start is dropped, leaving a one-day range. For example, bounds 1–31
    // March with an initial range of 25 Feb–10 Mar give start 1 Mar and end 10 Mar.
    if (options.initialRange && options.initialRange->start.isValid()) {
        m_start = std::max(options.initialRange->start, m_calendar->minimumDate());
        m_end = std::min(options.initialRange->end, m_calendar->maximumDate());
        if (!m_end.isValid() || m_end < m_start)
            m_end = QDate();
        m_calendar->setSelectedDate(m_start);
        m_calendar->setCurrentPage(m_start.year(), m_start.month());
    } else {
        // Without an initial range nothing is selected; only the shown month moves, to today's
        // month held within the bounds.
        QDate today = QDate::currentDate();
        m_calendar->setCurrentPage(std::clamp(today, m_calendar->minimumDate(), m_calendar->maximumDate()).year(),
                                   std::clamp(today, m_calendar->minimumDate(), m_calendar->maximumDate()).month());
    }
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePicker::tapDate);
    column->addWidget(m_calendar);
    // Painting and the headline are set once here, so an initial range shows before any tap.
    paintRange();
    refreshHeader();
}

void DateRangePicker::tapDate(const QDate &date)
{
    // A day outside the bounds changes nothing, whether it comes from a click or from a direct
    // call.
    if (!date.isValid() || date < m_calendar->minimumDate() || date > m_calendar->maximumDate())
        return;
    // A tap starts a new range when there is no start yet, when the range already has an end, or
    // when the day is before the start; otherwise it sets the end. With start 5, tapping 9 gives
    // 5–9, and a further tap on 12 restarts at 12. Tapping 3 instead of 9 restarts at 3, and
    // tapping 5 again gives 5–5.
    if (!m_start.isValid() || m_end.isValid() || date < m_start) {
        m_start = date;
        m_end = QDate();
    } else {
        m_end = date;
    }
    m_calendar->setSelectedDate(date);
    paintRange();
    refreshHeader();
    updateConfirm();
    emit rangeChanged();
}

// Walks up the parents to the first KitDialog and stops there. The button found by its text is
// enabled only once range() has a value. Outside a dialog it does nothing.
void DateRangePicker::updateConfirm()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *dialog = qobject_cast<KitDialog *>(w)) {
            if (auto *b = dialog->button(m_confirmText))
                b->setEnabled(range().has_value());
            return;
        }
}

std::optional<DateRange> DateRangePicker::range() const
{
    if (!m_start.isValid())
        return std::nullopt;
    // With only a start, the range ends on the start day, so a single tap already gives a one-day
    // range.
    return DateRange{m_start, m_end.isValid() ? m_end : m_start};
}

void DateRangePicker::paintRange()
{
    const auto &theme = AppTheme::light();
    // The span painted last time is reset to the default format first, so a range that shrinks or
    // moves leaves no stale colour.
    if (m_paintedFrom.isValid())
        for (QDate d = m_paintedFrom; d <= m_paintedTo; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, QTextCharFormat());
    m_paintedFrom = m_start;
    m_paintedTo = m_end.isValid() ? m_end : m_start;
    if (!m_paintedFrom.isValid())
        return;
    QTextCharFormat inside;
    inside.setBackground(theme.secondaryContainer);
    inside.setForeground(theme.onSecondaryContainer);
    QTextCharFormat edge;
    edge.setBackground(theme.primary);
    edge.setForeground(theme.onPrimary);
    edge.setFontWeight(QFont::Bold);
    // The first and last days get the bold edge format and the days between get the container
    // format; a one-day range is a single edge day.
    for (QDate d = m_paintedFrom; d <= m_paintedTo; d = d.addDays(1))
        m_calendar->setDateTextFormat(d, d == m_paintedFrom || d == m_paintedTo ? edge : inside);
}

void DateRangePicker::refreshHeader()
{
    const QLocale locale;
    const QString format = QStringLiteral("MMM d");
    // An unset end shows a placeholder word. Months use the default locale's short name, so after
    // a first tap the headline reads like "Mar 5 – End date" in English.
    const QString from = m_start.isValid() ? locale.toString(m_start, format) : QStringLiteral("Start date");
    const QString to = m_end.isValid() ? locale.toString(m_end, format) : QStringLiteral("End date");
    m_headline->setText(from + QStringLiteral(" – ") + to);
}

QCoro::Task<std::optional<DateRange>> DateRangePicker::pick(QWidget *parent, DateRangePickerOptions options)
{
    // The picker is made without a parent and handed to the dialog as its content. The QPointer
    // lets canClose see whether the picker still exists. The shared optional carries the range out
    // of canClose to this coroutine after the dialog closes.
    auto *picker = new DateRangePicker(options);
    QPointer<DateRangePicker> alive(picker);
    auto chosen = std::make_shared<std::optional<DateRange>>();
    DialogOptions o;
    o.content = picker;
    o.maxWidth = 420;
    o.initialFocus = picker->calendar();
    o.objectName = QStringLiteral("dateRangePickerDialog");
    o.buttons = {
        DialogButton{.text = options.cancelText},
        DialogButton{.text = options.confirmText},
    };
    o.canClose = [alive, chosen](int index) {
        // Only the confirm button (index 1) is checked; cancel and any other index always close.
        // Confirm is refused until a start exists, and the range is copied out while the picker is
        // still alive.
        if (index != 1)
            return true;
        if (!alive || !alive->range())
            return false; // nothing to save yet
        *chosen = alive->range();
        return true;
    };
    auto dialog = DialogHost::open(parent, std::move(o));
    // The dialog exists now (tasks run until their first wait): Save waits for a first tap.
    picker->updateConfirm();
    const int answer = co_await std::move(dialog);
    // Any other answer, including -1 for dismissal, gives no range even if days were tapped.
    if (answer != 1)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace zendrel
