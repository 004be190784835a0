/*
 * Tests a tab widget holding three label pages. Each page is added with a title and a lower-case
 * copy of that title as a key. The fixture builds and settles the tabs before attaching a spy on
 * currentChanged, so showing the first tab at start-up is not recorded. Tests switch tabs by
 * mouse, by arrow key and by select(), which accepts either the key or the current title text.
 */
#include "support/screen_fixture.h"

#include "ui/tabs.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class TabsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        tabs = new Tabs;
        for (const char *name : {"Pendientes", "Enviados", "Conflictos"})
            tabs->addTab(new QLabel(QString::fromUtf8(name)), QString::fromUtf8(name), QString::fromUtf8(name).toLower());
        root->setBody(tabs, false);
        settle();
        spy = std::make_unique<QSignalSpy>(tabs, &Tabs::currentChanged);
    }
    void TearDown() override
    {
        // The spy is released before the base teardown runs.
        spy.reset();
        ScreenTest::TearDown();
    }

    QString shown() const { return static_cast<QLabel *>(tabs->currentPage())->text(); }

    Tabs *tabs = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(TabsTest, TheFirstTabShowsAndAClickShowsAnother)
{
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(shown(), QStringLiteral("Pendientes"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    EXPECT_EQ(shown(), QStringLiteral("Conflictos"));
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toInt(), 2);
    // The titles share the width.
    EXPECT_GE(tabs->tabBar()->tabRect(0).width() * 3, tabs->width() - 3);
}

TEST_F(TabsTest, ArrowsAndNamesChooseTabs)
{
    tabs->tabBar()->setFocus();
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    EXPECT_EQ(shown(), QStringLiteral("Enviados"));
    EXPECT_TRUE(tabs->select(QStringLiteral("conflictos")));
    EXPECT_EQ(shown(), QStringLiteral("Conflictos"));
    tabs->setTabText(0, QStringLiteral("Pendientes (3)"));
    // After a rename, select() also matches the new title text.
    EXPECT_TRUE(tabs->select(QStringLiteral("Pendientes (3)")));
    EXPECT_EQ(shown(), QStringLiteral("Pendientes"));
    EXPECT_FALSE(tabs->select(QStringLiteral("Borradores")));
    // Three changes: the arrow key to 1, "conflictos" to 2 and the new title to 0; the failed
    // select of an unknown name emits nothing.
    EXPECT_EQ(spy->count(), 3);
}

} // namespace
