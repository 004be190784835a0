/*
 * Configures a QCalendarWidget with no week numbers, single-letter day names, weeks starting on
 * Sunday, no grid and a minimum size. It also sets header and weekend text formats from the light
 * theme, themed month arrows and a taller day table.
 */
#include "ui/calendar_style.h"

#include "core/theme/app_theme.h"
#include "ui/icons.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace zendrel {

void styleCalendar(QCalendarWidget *calendar)
{
    const auto &theme = AppTheme::light();
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setGridVisible(false);
    calendar->setMinimumSize(340, 340);

    QTextCharFormat header;
    header.setForeground(theme.onSurfaceVariant);
    header.setBackground(theme.surfaceContainerHigh);
    header.setFontWeight(QFont::DemiBold);
    calendar->setHeaderTextFormat(header);
    // Weekends look like any other day: crews work them.
    QTextCharFormat weekend;
    weekend.setForeground(theme.onSurface);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);

    // The month arrows and the day table are found by the object names QCalendarWidget gives its
    // internal children. Each lookup is guarded, so a child that isn't found simply keeps its
    // default.
    if (auto *prev = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(Icons::icon(IconName::ChevronLeft, theme.onSurfaceVariant));
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(Icons::icon(IconName::ChevronRight, theme.onSurfaceVariant));
    if (auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview")))
        view->setMinimumHeight(280);
}

} // namespace zendrel
