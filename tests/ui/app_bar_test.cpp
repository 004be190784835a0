/*
 * Tests the app bar of the root page in a ScreenTest window. Setup adds seven icon actions, each
 * with an object name made from its lowercased text with the spaces removed. The window is then
 * resized, and the visible buttons are compared with the overflow menu's actions in order.
 */
#include "support/screen_fixture.h"

#include "ui/app_bar.h"
#include "ui/popup_menu.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class AppBarTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        bar = root->appBar();
        bar->setTitle(QStringLiteral("ZENDREL"));
        bar->setSubtitle(QStringLiteral("GRUPO-07 · ana"));
        const std::pair<IconName, const char *> actions[] = {
            {IconName::Office, "Vista oficina"}, {IconName::Ruler, "Mediciones oficiales"}, {IconName::Sync, "Sincronización"},
            {IconName::Chart, "Productividad"},  {IconName::History, "Histórico"},            {IconName::People, "Usuarios y accesos"},
            {IconName::Logout, "Cerrar sesión"}};
        // The object name drops the spaces but keeps the accents, so "Cerrar sesión" becomes
        // "cerrarsesión", the key the later tests look up.
        for (const auto &[icon, text] : actions)
            bar->addIconAction(icon, QString::fromUtf8(text), QString::fromUtf8(text).toLower().remove(QLatin1Char(' ')));
    }

    // Height stays at 640; settle() lets the relayout and any deferred deletions run before
    // anything is checked.
    void widen(int width)
    {
        window->resize(width, 640);
        settle();
    }

    // Walks the actions in their declared order, so the shown names followed by the overflow names
    // should rebuild the full list.
    QStringList shownButtons() const
    {
        QStringList names;
        for (QAction *a : bar->iconActions())
            if (bar->button(a->objectName())->isVisible())
                names.append(a->text());
        return names;
    }

    static QStringList texts(const QList<QAction *> &actions)
    {
        QStringList result;
        for (QAction *a : actions)
            result.append(a->text());
        return result;
    }

    AppBar *bar = nullptr;
};

TEST_F(AppBarTest, ActionsThatDoNotFitMoveLastFirstIntoTheMenu)
{
    // The widths shrink and then return to 1024, so actions must also come back out of the menu
    // when room returns.
    for (int width : {1024, 600, 420, 300, 1024}) {
        SCOPED_TRACE(width);
        widen(width);
        const QStringList shown = shownButtons();
        const QStringList overflow = texts(bar->overflowActions());
        EXPECT_EQ(shown + overflow, texts(bar->iconActions())) << "every action is reachable, in order";
        EXPECT_EQ(bar->overflowButton()->isVisible(), !overflow.isEmpty());
        // Nothing is cut off: the last shown button ends inside the bar.
        QWidget *last = bar->overflowButton()->isVisible() ? bar->overflowButton()
                                                             : bar->button(bar->iconActions().last()->objectName());
        // Maps the right edge of the last visible control into bar coordinates; an x beyond
        // bar->width() would mean it is clipped.
        EXPECT_LE(last->mapTo(bar, QPoint(last->width(), 0)).x(), bar->width());
        if (width >= 1024) {
            EXPECT_TRUE(overflow.isEmpty());
        }
        if (width <= 420) {
            EXPECT_FALSE(overflow.isEmpty());
        }
    }
}

TEST_F(AppBarTest, TheMenuOffersTheHiddenActionsWithTheirNamesAndTriggersThem)
{
    // A disabled action must still reach the menu, disabled, while an invisible one must not
    // appear at all.
    bar->action(QStringLiteral("cerrarsesión"))->setEnabled(false);
    bar->action(QStringLiteral("sincronización"))->setVisible(false); // not for this role
    widen(420);
    const QList<QAction *> overflow = bar->overflowActions();
    ASSERT_GE(overflow.size(), 2);
    EXPECT_FALSE(overflow.contains(bar->action(QStringLiteral("sincronización"))));
    QSignalSpy chosen(overflow.first(), &QAction::triggered);

    QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);
    PopupMenu *menu = nullptr;
    // The assignment inside the lambda keeps the menu once it appears, for the checks that follow.
    ASSERT_TRUE(waitUntil([&] { return (menu = PopupMenu::current()) != nullptr; }));
    EXPECT_EQ(menu->texts(), texts(overflow));
    EXPECT_FALSE(menu->item(QStringLiteral("cerrarsesión"))->isEnabled());
    // Triggering by object name must reach the action itself, which the spy counts.
    EXPECT_TRUE(menu->trigger(overflow.first()->objectName()));
    ASSERT_TRUE(waitUntil([&] { return chosen.count() == 1; }));
}

TEST_F(AppBarTest, ALongTitleIsShortenedButKeptWhole)
{
    const QString title = QStringLiteral("Mediciones oficiales del proyecto Fibra Norte, fase de ampliación");
    bar->setTitle(title);
    widen(600);
    // title() keeps the full text even when the label shows an elided version.
    EXPECT_EQ(bar->title(), title);
    auto *shown = bar->findChild<QLabel *>(QStringLiteral("appBarTitle"));
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
}

} // namespace
