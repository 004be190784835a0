/*
 * Tests the bottom sheet over a ScreenTest root page: its starting height, answering from its
 * content, content that scrolls itself, dragging the handle, and choose(). Most cases hold the
 * handle returned by start(), waiting on its finished flag and reading its value. openHistory
 * builds a label and a "Corregir" button whose click finishes the enclosing sheet with "reabrir".
 */
#include "support/screen_fixture.h"

#include "ui/bottom_sheet.h"
#include "ui/buttons.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class BottomSheetTest : public ScreenTest {
protected:
    // A sheet like the history: a list and a button that answers from inside.
    Started<QVariant> openHistory(bool dismissible = true)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Histórico")));
        auto *reopen = Buttons::create(QStringLiteral("Corregir"), ButtonStyle::Filled, IconName::Edit, content);
        // The sheet is found from the button at click time, and the button is the connection's
        // context, so the connection ends with it.
        QObject::connect(reopen, &QPushButton::clicked, reopen, [reopen] { BottomSheet::of(reopen)->finish(QStringLiteral("reabrir")); });
        column->addWidget(reopen);
        BottomSheetOptions o;
        o.title = QStringLiteral("Histórico de partes");
        o.dismissible = dismissible;
        return start(BottomSheet::open(root, content, o));
    }
};

TEST_F(BottomSheetTest, StartsAtThreeQuartersOfTheWindowAndAnswersFromItsContent)
{
    auto result = openHistory();
    BottomSheet *sheet = BottomSheet::current();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Histórico de partes"));
    // With the default 1100×900 window and a margin-free layout the navigator fills the window, so
    // the expected height is about 675, within one pixel.
    EXPECT_NEAR(sheet->sheetHeight(), navigator->height() * 0.75, 1.0);
    const QRect panel = sheet->panel()->geometry();
    EXPECT_EQ(panel.bottom(), sheet->rect().bottom()) << "it rises from the bottom";

    EXPECT_TRUE(sheet->press(QStringLiteral("Corregir")));
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
    EXPECT_EQ(result->value->toString(), QStringLiteral("reabrir"));
    settle();
    // Only after settle() is the finished sheet gone from current().
    EXPECT_EQ(BottomSheet::current(), nullptr);
}

TEST_F(BottomSheetTest, ContentThatScrollsItselfFillsTheSheetToItsBottom)
{
    auto *list = new QListView;
    BottomSheetOptions o;
    o.title = QStringLiteral("Histórico · 0 partes");
    o.contentScrolls = true;
    // The task's result is not needed here; the sheet is dismissed at the end of the case.
    start(BottomSheet::open(root, list, o));
    BottomSheet *sheet = BottomSheet::current();
    ASSERT_NE(sheet, nullptr);
    settle();
    // The list's rectangle is mapped into panel coordinates so its bottom can be compared with the
    // panel's own.
    const QRect inPanel(list->mapTo(sheet->panel(), QPoint(0, 0)), list->size());
    EXPECT_EQ(inPanel.bottom(), sheet->panel()->rect().bottom());
    EXPECT_GT(list->height(), sheet->sheetHeight() / 2);
    sheet->dismiss();
    settle();
}

// One drag scenario: whether the sheet may be dismissed, how far the handle moves, and whether the
// sheet should close.
struct DragCase {
    const char *name;
    bool dismissible;
    int dragBy;       // positive: downwards
    bool closes;
};

// Cases print by name in test listings.
void PrintTo(const DragCase &c, std::ostream *os) { *os << c.name; }

class BottomSheetDragTest : public BottomSheetTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(BottomSheetDragTest, DraggingTheHandleResizesOrCloses)
{
    const auto c = GetParam();
    auto result = openHistory(c.dismissible);
    BottomSheet *sheet = BottomSheet::current();
    ASSERT_NE(sheet, nullptr);
    const int before = sheet->sheetHeight();
    auto *handle = sheet->findChild<QWidget *>(QStringLiteral("sheetDragHandle"));
    ASSERT_NE(handle, nullptr);

    // Positions are kept in the sheet's coordinates: the handle moves while it is dragged.
    const QPoint grab = handle->mapTo(sheet, handle->rect().center());
    // The target is computed before pressing because the handle itself moves once dragging starts.
    const QPoint to = grab + QPoint(0, c.dragBy);
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(sheet, grab));
    const QPointF local = handle->mapFrom(sheet, to);
    // The move carries LeftButton among the held buttons, so the handle sees a drag in progress
    // rather than a hover.
    QMouseEvent move(QEvent::MouseMove, local, handle->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    if (!c.closes) {
        // While dragging, the height follows the pointer with a floor of 48. For "taller", a sheet
        // of 675 dragged by -120 becomes about 795.
        EXPECT_NEAR(sheet->sheetHeight(), std::max(48, before - c.dragBy), 1.0);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(sheet, to));
    settle();

    if (c.closes) {
        ASSERT_TRUE(waitUntil([&] { return result->finished; }));
        // A sheet closed by dragging finishes with an invalid QVariant, not with a value from its
        // content.
        EXPECT_FALSE(result->value->isValid()) << "closed without an answer";
        return;
    }
    EXPECT_FALSE(result->finished);
    if (c.dismissible) {
        EXPECT_NEAR(sheet->sheetHeight(), before - c.dragBy, 1.0);
    } else if (before - c.dragBy < sheet->dismissThreshold()) {
        EXPECT_EQ(sheet->sheetHeight(), before) << "springs back";
    }
    // Finishing with an empty value ends the task so it does not outlive the test.
    sheet->finish(QVariant());
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
}

// The fourth name from the case list becomes each instantiated test's name, so listings read by
// scenario.
INSTANTIATE_TEST_SUITE_P(Cases, BottomSheetDragTest,
                         ::testing::Values(DragCase{"taller", true, -120, false}, DragCase{"shorter", true, 200, false},
                                           DragCase{"low_enough_closes", true, 520, true},
                                           DragCase{"not_dismissible_springs_back", false, 520, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BottomSheetTest, ChooseGivesTheChosenIndexOrNothing)
{
    const QList<SheetChoice> choices{{IconName::PhotoLibrary, QStringLiteral("Seleccionar fotos")},
                                     {IconName::Video, QStringLiteral("Seleccionar vídeo")}};
    auto chosen = start(BottomSheet::choose(root, QString(), choices));
    BottomSheet *sheet = BottomSheet::current();
    ASSERT_NE(sheet, nullptr);
    // Two choices need less height than the three-quarter default that openHistory gets.
    EXPECT_LT(sheet->sheetHeight(), navigator->height() * 0.75) << "a short list does not take three quarters";
    sheet->press(QStringLiteral("Seleccionar vídeo"));
    ASSERT_TRUE(waitUntil([&] { return chosen->finished; }));
    EXPECT_EQ(*chosen->value, std::optional<int>(1));

    auto closed = start(BottomSheet::choose(root, QString(), choices));
    sheet = BottomSheet::current();
    ASSERT_NE(sheet, nullptr);
    // The sheet widget spans the scrim above the panel, so a click at (10, 10) lands outside the
    // panel and closes the sheet with no index.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10)); // on the scrim, above the sheet
    ASSERT_TRUE(waitUntil([&] { return closed->finished; }));
    EXPECT_EQ(*closed->value, std::nullopt);
}

} // namespace
