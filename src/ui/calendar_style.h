#pragma once

class QCalendarWidget;

namespace zendrel {

// Gives a QCalendarWidget the kit's look and touch-friendly sizes (shared by both date pickers).
void styleCalendar(QCalendarWidget *calendar);

} // namespace zendrel
