/*
 * Drives the single-date and range pickers through DialogHost and checks what each returns when
 * confirmed, cancelled or dismissed. Each test starts a pick call with start(), which gives a
 * handle whose finished flag and value are read once the dialog closes. It then finds the open
 * dialog through DialogHost::current(), acts on the picker or presses a button by its text, and
 * waits until the handle is finished before reading the value. The parameterised suites run tables
 * of initial dates and taps against the fixed bounds kFirst and kLast. The plain tests check the
 * default texts, the headline format and how a given help text or initial range is shown.
 */
#include "support/screen_fixture.h"

#include "ui/date_picker.h"
#include "ui/date_range_picker.h"
#include "ui/dialog_host.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// Bounds shared by the bounded cases; the tables use dates just past each end, such as 2019-12-31
// and 2035-01-02, to test clamping and refusal.
const QDate kFirst(2020, 1, 1);
const QDate kLast(2035, 1, 1);

class DatePickerTest : public ScreenTest {
protected:
    // Returns the picker inside the top dialog, or nullptr when no dialog is open, so callers
    // assert before using it.
    static DatePicker *openPicker()
    {
        KitDialog *d = DialogHost::current();
        return d ? d->findChild<DatePicker *>() : nullptr;
    }
};

struct BoundsCase {
    const char *name;
    QDate initial;
    QDate tapped; // invalid: nothing tapped
    // Date the result must hold after OK is pressed.
    QDate expected;
};

// Cases print by name in test listings.
void PrintTo(const BoundsCase &c, std::ostream *os) { *os << c.name; }

class DatePickerBoundsTest : public DatePickerTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(DatePickerBoundsTest, TheChosenDayStaysWithinTheBounds)
{
    const auto c = GetParam();
    // The dialog must already be open here, because openPicker looks it up straight after start()
    // returns.
    auto chosen = start(DatePicker::pick(root, DatePickerOptions{.initialDate = c.initial, .firstDate = kFirst, .lastDate = kLast}));
    DatePicker *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->firstDate(), kFirst);
    EXPECT_EQ(picker->lastDate(), kLast);
    // An invalid tapped date means the case only checks where the initial date lands; for example,
    // initial_after_last starts at 2040-03-03 and OK yields kLast.
    if (c.tapped.isValid())
        picker->setSelectedDate(c.tapped);
    DialogHost::current()->press(QStringLiteral("OK"));
    ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
    // An out-of-range tap ends on the nearer bound rather than on the initial day:
    // day_before_first_refused taps 2019-06-01 and gets kFirst, not 2024-05-17.
    EXPECT_EQ(*chosen->value, std::optional<QDate>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatePickerBoundsTest,
    ::testing::Values(BoundsCase{"initial_inside", QDate(2024, 5, 17), QDate(), QDate(2024, 5, 17)},
                      BoundsCase{"initial_before_first", QDate(2019, 12, 31), QDate(), kFirst},
                      BoundsCase{"initial_after_last", QDate(2040, 3, 3), QDate(), kLast},
                      BoundsCase{"first_day_selectable", QDate(2024, 5, 17), kFirst, kFirst},
                      BoundsCase{"last_day_selectable", QDate(2024, 5, 17), kLast, kLast},
                      BoundsCase{"day_before_first_refused", QDate(2024, 5, 17), QDate(2019, 6, 1), kFirst},
                      BoundsCase{"day_after_last_refused", QDate(2024, 5, 17), QDate(2035, 1, 2), kLast}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatePickerTest, CancelGivesNothingAndTheToolkitTextsAreEnglish)
{
    auto chosen = start(DatePicker::pick(root, DatePickerOptions{.initialDate = QDate(2024, 5, 17), .firstDate = kFirst, .lastDate = kLast}));
    KitDialog *d = DialogHost::current();
    ASSERT_NE(d, nullptr);
    // With no help text given, the dialog shows the English defaults; 2024-05-17 is a Friday,
    // hence the headline Fri, May 17.
    EXPECT_EQ(d->buttonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("datePickerHelp"))->text(), QStringLiteral("Select date"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("datePickerHeadline"))->text(), QStringLiteral("Fri, May 17"));
    d->press(QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
    EXPECT_EQ(*chosen->value, std::nullopt);
}

TEST_F(DatePickerTest, TheHelpTextCanBeGiven)
{
    // No bounds are passed here; only the help label is checked.
    auto chosen = start(DatePicker::pick(root, DatePickerOptions{.initialDate = QDate(2024, 5, 17), .helpText = QStringLiteral("Fecha real del trabajo")}));
    KitDialog *d = DialogHost::current();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("datePickerHelp"))->text(), QStringLiteral("Fecha real del trabajo"));
    // dismiss() closes the dialog without a button and, like Cancel, yields nullopt.
    d->dismiss();
    ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
    EXPECT_EQ(*chosen->value, std::nullopt);
}

struct RangeCase {
    const char *name;
    QList<QDate> taps;
    std::optional<DateRange> expected; // nothing: Save stays disabled
};

// Cases print by name in test listings.
void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

class DateRangePickerTest : public DatePickerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DateRangePickerTest, TapsMakeTheRange)
{
    const auto c = GetParam();
    auto chosen = start(DateRangePicker::pick(root, DateRangePickerOptions{.firstDate = kFirst, .lastDate = kLast}));
    KitDialog *d = DialogHost::current();
    ASSERT_NE(d, nullptr);
    auto *picker = d->findChild<DateRangePicker *>();
    ASSERT_NE(picker, nullptr);
    // Pressing a disabled button returns false and leaves the dialog open, which the no-range
    // branch below relies on.
    EXPECT_FALSE(d->button(QStringLiteral("Save"))->isEnabled()) << "nothing to save before a tap";
    // Taps go through tapDate in order. A first tap starts a range, and a second tap on or after
    // it ends the range. A second tap before the start restarts the range at that day, and a third
    // tap starts a new range, so 4 Mar, 20 Mar, 1 Apr, 2 Apr gives 1 Apr to 2 Apr. A lone start
    // tap saves as a one-day range.
    for (const auto &day : c.taps)
        picker->tapDate(day);
    EXPECT_EQ(d->button(QStringLiteral("Save"))->isEnabled(), c.expected.has_value());
    if (!c.expected) {
        EXPECT_FALSE(d->press(QStringLiteral("Save")));
        d->press(QStringLiteral("Cancel"));
        ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
        EXPECT_EQ(*chosen->value, std::nullopt);
        return;
    }
    d->press(QStringLiteral("Save"));
    ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
    EXPECT_EQ(*chosen->value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateRangePickerTest,
    ::testing::Values(
        RangeCase{"start_and_end", {QDate(2024, 3, 4), QDate(2024, 3, 20)}, DateRange{QDate(2024, 3, 4), QDate(2024, 3, 20)}},
        RangeCase{"start_only_is_one_day", {QDate(2024, 3, 4)}, DateRange{QDate(2024, 3, 4), QDate(2024, 3, 4)}},
        RangeCase{"end_before_start_starts_again", {QDate(2024, 3, 20), QDate(2024, 3, 4)}, DateRange{QDate(2024, 3, 4), QDate(2024, 3, 4)}},
        RangeCase{"third_tap_starts_a_new_range",
                  {QDate(2024, 3, 4), QDate(2024, 3, 20), QDate(2024, 4, 1), QDate(2024, 4, 2)},
                  DateRange{QDate(2024, 4, 1), QDate(2024, 4, 2)}},
        RangeCase{"days_outside_the_bounds_are_ignored", {QDate(2019, 12, 31), QDate(2035, 1, 2)}, std::nullopt},
        RangeCase{"bounds_are_selectable", {kFirst, kLast}, DateRange{kFirst, kLast}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatePickerTest, ARangePickerStartsFromTheInitialRange)
{
    auto chosen = start(DateRangePicker::pick(
        root, DateRangePickerOptions{.initialRange = DateRange{QDate(2024, 2, 1), QDate(2024, 2, 10)}, .firstDate = kFirst, .lastDate = kLast}));
    KitDialog *d = DialogHost::current();
    ASSERT_NE(d, nullptr);
    // With an initial range, Save works without any tap, and the labels switch to the range texts
    // with an en dash between the two days.
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("datePickerHelp"))->text(), QStringLiteral("Select range"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("datePickerHeadline"))->text(), QStringLiteral("Feb 1 – Feb 10"));
    d->press(QStringLiteral("Save"));
    ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
    EXPECT_EQ(*chosen->value, (DateRange{QDate(2024, 2, 1), QDate(2024, 2, 10)}));
}

} // namespace
