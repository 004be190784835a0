/*
 * Checks that the report editor, styled with the application's light theme, fits in three window
 * sizes from 960x560 up, in local mode and for a worker and an administrator. For each size and
 * profile it opens the editor over a fresh store, resizes the window and flushes layout before
 * measuring. An action counts as reachable if its bar button is visible or it sits in the overflow
 * menu, so an action with no room must move to the overflow. Right edges, mapped into window
 * coordinates, are checked against the window, the scroll viewport and the form's minimum size
 * hint.
 */
#include "editor_fixture.h"

#include "core/theme/app_theme.h"
#include "ui/app_bar.h"
#include "ui/app_style.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// The editor in the application's theme, whose sizes decide what fits.
class EditorLayoutTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The theme is applied after the base set-up so every measurement uses the application's
        // own sizes.
        AppStyle::apply(AppTheme::light());
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        // The style sheet is set on the application object, so it is cleared here to keep it from
        // sizing widgets in later tests.
        qApp->setStyleSheet(QString());
    }

    // The right edge of a widget in the window's coordinates.
    int rightEdge(QWidget *w) const { return w->mapTo(navigator, QPoint(w->width(), 0)).x(); }
};

TEST_F(EditorLayoutTest, EveryActionAndTheWholeFormFitFromTheSmallestWindowUp)
{
    // From the application's minimum window up, with the most title-bar actions a role has.
    const std::optional<AccessProfile> profiles[] = {std::nullopt, profileOf(AppRole::worker), profileOf(AppRole::administrator)};
    for (const QSize size : {QSize(960, 560), QSize(1024, 640), QSize(1366, 728)}) {
        for (const auto &profile : profiles) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height())
                             .arg(profile ? profile->username() : QStringLiteral("local")).toStdString());
            freshStore();
            FullReportPage *p = open(profile);
            window->resize(size);
            // Resizing only queues layout requests; sending them and then processing events makes
            // the geometry final before anything is measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();

            AppBar *bar = p->appBar();
            QStringList reachable;
            for (QAction *a : bar->iconActions())
                if (a->isVisible() && bar->button(a->objectName())->isVisible())
                    reachable.append(a->objectName());
            for (QAction *a : bar->overflowActions())
                reachable.append(a->objectName());
            QStringList visible;
            for (QAction *a : bar->iconActions())
                if (a->isVisible())
                    visible.append(a->objectName());
            EXPECT_EQ(reachable, visible);
            for (QAction *a : bar->iconActions()) {
                if (QToolButton *b = bar->button(a->objectName()); b->isVisible()) {
                    EXPECT_LE(rightEdge(b), size.width()) << a->objectName().toStdString();
                }
            }

            // The form's column and the bottom buttons end inside the window, the scroll bar beside them.
            auto *body = p->findChild<QWidget *>(QStringLiteral("editorBody"));
            EXPECT_LE(rightEdge(body), p->findChild<QScrollArea *>(QStringLiteral("pageScroll"))->viewport()->width());
            EXPECT_LE(rightEdge(p->findChild<QPushButton *>(QStringLiteral("sendReport"))), size.width());
            EXPECT_GE(body->width(), body->minimumSizeHint().width()) << "nothing in the form is squeezed";
        }
    }
}

} // namespace
