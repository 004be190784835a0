/*
 * Exercises a list widget over a model of 10000 generated rows. The tests cover uniform row height
 * and scrolling, painted mark colours, which clicks report a row activation or an action, a
 * three-line row with a text button, and the keyboard focus ring. The fixture fills the model,
 * registers the row actions before attaching the model, puts the list in the root page and waits
 * for layout. The signal spies are made only after that, so they count just what each test does.
 */
#include "support/screen_fixture.h"

#include "ui/item_list.h"

#include <QScrollBar>
#include <QSignalSpy>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class ItemListTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        QList<ListItem> items;
        for (int i = 0; i < 10000; ++i) {
            ListItem item;
            // Row 13, for example, reads "13 · GRUPO-01": the group number is i % 12, padded to
            // two digits with zeros.
            item.title = QStringLiteral("%1 · GRUPO-%2").arg(i).arg(i % 12, 2, 10, QLatin1Char('0'));
            item.subtitle = QStringLiteral("Fibra Norte · %1 m").arg(i % 97);
            item.markText = QString::number(i % 100);
            // Odd rows are green and even rows red. The mark colour test reads these back for rows
            // 0 and 1.
            item.markColor = i % 2 ? AppTheme::light().lightGreen : AppTheme::light().lightRed;
            item.trailing = i % 2 ? QStringLiteral("VERDE") : QStringLiteral("ROJO");
            // Odd rows may only be opened, not deleted.
            if (i % 2)
                item.actions = QStringList{QStringLiteral("open")};
            items.append(item);
        }
        model.setItems(items);
        list = new ItemList;
        // Actions are registered in this order, open then delete. Each row's own actions list
        // decides which of them that row shows.
        list->addRowAction(IconName::Edit, QStringLiteral("Abrir"), QStringLiteral("open"));
        list->addRowAction(IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("delete"));
        list->setModel(&model);
        root->setBody(list, false);
        settle();
        activated = std::make_unique<QSignalSpy>(list, &ItemList::rowActivated);
        triggered = std::make_unique<QSignalSpy>(list, &ItemList::actionTriggered);
    }

    void TearDown() override
    {
        // The spies are released before the base teardown runs.
        activated.reset();
        triggered.reset();
        ScreenTest::TearDown();
    }

    ListItemsModel model;
    ItemList *list = nullptr;
    std::unique_ptr<QSignalSpy> activated;
    std::unique_ptr<QSignalSpy> triggered;
};

TEST_F(ItemListTest, TenThousandRowsOfOneHeightScrollToTheLast)
{
    EXPECT_EQ(list->model()->rowCount(), 10000);
    // Every row has ItemList::rowHeight, so row 1 begins exactly where row 0 ends.
    EXPECT_EQ(list->visualRect(model.index(0)).height(), ItemList::rowHeight);
    EXPECT_EQ(list->visualRect(model.index(1)).top(), ItemList::rowHeight);
    list->scrollToBottom();
    settle();
    // A point 2 units above the viewport's bottom edge lies in the last visible row, which must be
    // the final row, 9999.
    const QModelIndex last = list->indexAt(QPoint(10, list->viewport()->height() - 2));
    EXPECT_EQ(last.row(), 9999);
    // The scroll range is the total height of all rows less one viewport height, so the scroll bar
    // moves by units rather than by whole rows.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 10000 * ItemList::rowHeight - list->viewport()->height());
}

TEST_F(ItemListTest, TheMarkIsPaintedInTheRowsColour)
{
    const QImage shot = list->viewport()->grab().toImage();
    for (int row : {0, 1}) {
        const QRect r = list->visualRect(model.index(row));
        // The mark's centre, 16 units in from the left and 40 across.
        const QColor at = shot.pixelColor(r.left() + 16 + 20 - 10, r.center().y() - 10);
        EXPECT_EQ(at, model.items()[row].markColor) << "row " << row;
    }
}

TEST_F(ItemListTest, ClicksOnARowOrOnItsActionsSayWhich)
{
    struct Case {
        const char *name;
        int row;
        QString pressOn; // an action's name, or empty for the row's text
        QString releaseOn;
        int activations;
        QString triggered;
    };
    // Press and release must land on the same action for it to fire. A click on the row's text
    // activates without triggering, and a click on an action triggers without activating.
    const Case cases[] = {
        {"row", 0, {}, {}, 1, {}},
        {"open", 0, "open", "open", 0, "open"},
        {"delete", 0, "delete", "delete", 0, "delete"},
        {"open on a row without delete", 1, "open", "open", 0, "open"},
        {"pressed on one action, released on another", 0, "open", "delete", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        activated->clear();
        triggered->clear();
        const QModelIndex index = model.index(c.row);
        // The row's text is hit 100 units left of the row's centre, and an action is hit at the
        // centre of its rect.
        auto at = [&](const QString &name) {
            return name.isEmpty() ? list->visualRect(index).center() - QPoint(100, 0) : list->actionRect(index, name).center();
        };
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at(c.pressOn));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(c.releaseOn));
        EXPECT_EQ(activated->count(), c.activations);
        ASSERT_EQ(triggered->count(), c.triggered.isEmpty() ? 0 : 1);
        if (!c.triggered.isEmpty()) {
            // Each trigger carries the row's index first and the action's name second.
            EXPECT_EQ(triggered->at(0).at(0).toModelIndex(), index);
            EXPECT_EQ(triggered->at(0).at(1).toString(), c.triggered);
        }
    }
    // Row 1 is odd and lists only open, so delete has an empty rect there.
    EXPECT_TRUE(list->actionRect(model.index(1), QStringLiteral("delete")).isEmpty()) << "odd rows offer no delete";
}

TEST_F(ItemListTest, AButtonActionInAThreeLineRowIsAFilledPillThatTriggers)
{
    auto *three = new ItemList;
    three->addRowButton(IconName::Edit, QStringLiteral("Corregir"), QStringLiteral("correct"));
    three->addRowAction(IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("delete"));
    three->setSubtitleLines(3);
    // The model is parented to the list, so it is destroyed along with the list.
    auto *rows = new ListItemsModel(three);
    ListItem item;
    item.title = QStringLiteral("Obra · DP-1");
    item.subtitle = QStringLiteral("uno\ndos\ntres");
    rows->setItems({item});
    three->setModel(rows);
    root->setBody(three, false);
    settle();
    QSignalSpy pressed(three, &ItemList::actionTriggered);
    const QModelIndex index = rows->index(0);
    EXPECT_EQ(three->visualRect(index).height(), ItemList::threeLineRowHeight);
    const QRect button = three->actionRect(index, QStringLiteral("correct"));
    const QRect icon = three->actionRect(index, QStringLiteral("delete"));
    // The button must be more than twice the icon's width and lie wholly to its left.
    EXPECT_GT(button.width(), 2 * icon.width()) << "the button carries its text";
    EXPECT_LT(button.right(), icon.left());
    // Left of the icon: the pill's own fill.
    const QImage shot = three->viewport()->grab().toImage();
    // A point 8 units in from the button's left edge is inside the pill, where the pixel must be
    // the theme's primary colour.
    EXPECT_EQ(shot.pixelColor(button.left() + 8, button.center().y()), AppTheme::light().primary);
    // The click lands 12 units inside the pill's right end.
    QTest::mouseClick(three->viewport(), Qt::LeftButton, {}, QPoint(button.right() - 12, button.center().y()));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(1).toString(), QStringLiteral("correct"));
}

TEST_F(ItemListTest, EnterActivatesTheCurrentRowAndOnlyTheKeyboardRingsIt)
{
    list->setFocus();
    list->setCurrentIndex(model.index(41));
    // setCurrentIndex moves the current row without showing the ring. Only a key such as Down
    // shows it.
    EXPECT_FALSE(list->showsFocusRing()) << "handed the focus, not reached by keyboard";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(list->showsFocusRing());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(activated->count(), 1);
    // Down moved the current row from 41 to 42, so Return activates row 42.
    EXPECT_EQ(activated->at(0).at(0).toModelIndex().row(), 42);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(42)).center());
    // A mouse click takes the ring away again.
    EXPECT_FALSE(list->showsFocusRing());
}

} // namespace
