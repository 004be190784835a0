/*
 * Tests a popup menu opened from an anchor widget. It covers finding the open menu and choosing by
 * text or by name, placement beside the anchor inside the window, arrow keys that skip disabled
 * items, and closing without a choice on an outside click or when the page goes. PopupMenu::choose
 * is a task whose answer is the chosen item's index, or nullopt when the menu closes without a
 * choice.
 */
#include "support/screen_fixture.h"

#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/popup_menu.h"

#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class PopupMenuTest : public ScreenTest {
protected:
    // A button in the page's body, where a row's "more" action would be.
    QPushButton *anchorAt(Qt::Alignment where)
    {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *anchor = Buttons::create(QStringLiteral("Más"));
        column->addWidget(anchor, 0, where);
        // With top alignment, the stretch below holds the button at the top. With bottom alignment
        // no stretch is added, and the alignment alone puts the button at the bottom.
        if (where & Qt::AlignTop)
            column->addStretch(1);
        root->setBody(body, false);
        settle();
        return anchor;
    }

    Started<std::optional<int>> open(QWidget *anchor)
    {
        // Three items. The second, delete, is disabled by its false flag, so the answers are 0 for
        // edit and 2 for history.
        return start(PopupMenu::choose(anchor, {{IconName::Edit, QStringLiteral("Corregir"), QStringLiteral("edit")},
                                                {IconName::Delete, QStringLiteral("Eliminar"), QStringLiteral("delete"), false},
                                                {IconName::History, QStringLiteral("Histórico"), QStringLiteral("history")}}));
    }
};

TEST_F(PopupMenuTest, TestsFindTheOpenMenuAndChooseByTextOrName)
{
    struct Case {
        const char *pick;
        bool accepted;
        std::optional<int> answer;
    };
    for (const Case &c : {Case{"Histórico", true, 2}, Case{"edit", true, 0}, Case{"Eliminar", false, std::nullopt}}) {
        SCOPED_TRACE(c.pick);
        auto answer = open(anchorAt(Qt::AlignTop | Qt::AlignLeft));
        PopupMenu *menu = PopupMenu::current();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->texts(), QStringList({"Corregir", "Eliminar", "Histórico"}));
        // item finds the same entry by its name or by its text.
        EXPECT_EQ(menu->item(QStringLiteral("history")), menu->item(QStringLiteral("Histórico")));
        EXPECT_EQ(menu->trigger(QString::fromUtf8(c.pick)), c.accepted) << "a disabled item cannot be chosen";
        // A refused trigger leaves the menu open, so Escape closes it and the answer is nullopt.
        if (!c.accepted)
            QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
        EXPECT_EQ(*answer->value, c.answer);
        // settle lets the closed menu go before the next case opens another.
        settle();
        EXPECT_EQ(PopupMenu::current(), nullptr);
    }
}

TEST_F(PopupMenuTest, OpensBesideItsAnchorInsideTheWindow)
{
    struct Case {
        const char *name;
        Qt::Alignment where;
        bool below;      // else above
        bool rightEdges; // else left edges line up
    };
    for (const Case &c : {Case{"top left", Qt::AlignTop | Qt::AlignLeft, true, false},
                          Case{"top right", Qt::AlignTop | Qt::AlignRight, true, true},
                          Case{"bottom right", Qt::AlignBottom | Qt::AlignRight, false, true},
                          Case{"part of the anchor", Qt::AlignTop | Qt::AlignLeft, true, false}}) {
        SCOPED_TRACE(c.name);
        QPushButton *anchor = anchorAt(c.where);
        // A part of a wider anchor, as a row's action in a list.
        const QRect part = std::string(c.name) == "part of the anchor" ? QRect(20, 4, 24, 24) : anchor->rect();
        auto answer = start(PopupMenu::choose(anchor, {{IconName::None, QStringLiteral("Uno"), {}}}, part));
        PopupMenu *menu = PopupMenu::current();
        ASSERT_NE(menu, nullptr);
        const QRect panel(menu->panel()->mapTo(window.get(), QPoint()), menu->panel()->size());
        const QRect at(anchor->mapTo(window.get(), part.topLeft()), part.size());
        EXPECT_TRUE(window->rect().contains(panel));
        // QRect's bottom is inclusive. A panel directly below therefore starts at at.bottom() + 1,
        // and one directly above ends at at.top() - 1.
        if (c.below)
            EXPECT_EQ(panel.top(), at.bottom() + 1);
        else
            EXPECT_EQ(panel.bottom(), at.top() - 1);
        // For an anchor at the right, the panel's right edge lines up with the anchor's. Otherwise
        // its left edge does.
        if (c.rightEdges)
            EXPECT_EQ(panel.right(), at.right());
        else
            EXPECT_EQ(panel.left(), at.left());
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
        settle();
    }
}

TEST_F(PopupMenuTest, ArrowsMoveBetweenChoicesAndEnterChooses)
{
    auto answer = open(anchorAt(Qt::AlignTop | Qt::AlignLeft));
    PopupMenu *menu = PopupMenu::current();
    ASSERT_NE(menu, nullptr);
    // Focus starts on the first item.
    ASSERT_TRUE(menu->item(QStringLiteral("edit"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // skips the disabled item
    EXPECT_TRUE(menu->item(QStringLiteral("history"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
    EXPECT_EQ(*answer->value, 2);
}

TEST_F(PopupMenuTest, AClickElsewhereOrThePageGoingClosesItWithoutAChoice)
{
    auto answer = open(anchorAt(Qt::AlignTop | Qt::AlignLeft));
    PopupMenu *menu = PopupMenu::current();
    ASSERT_NE(menu, nullptr);
    // The click falls 5 units inside the menu widget's bottom-right corner, away from the panel
    // that opened beside a top-left anchor. It closes the menu with no choice.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() - 5, menu->height() - 5));
    ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
    EXPECT_EQ(*answer->value, std::nullopt);

    auto *page = new Page;
    navigator->push(page);
    auto onPage = start(PopupMenu::choose(page->appBar(), {{IconName::None, QStringLiteral("Uno"), {}}}));
    ASSERT_NE(PopupMenu::current(), nullptr);
    // Popping the page under the menu also closes it with no choice.
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return onPage->finished; }));
    EXPECT_EQ(*onPage->value, std::nullopt);
    settle();
    EXPECT_EQ(PopupMenu::current(), nullptr);
}

} // namespace
