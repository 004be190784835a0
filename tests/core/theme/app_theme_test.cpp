#include "core/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace zendrel;

namespace {

TEST(AppTheme, LightHasTheBrandColours)
{
    const auto &t = AppTheme::light();
    EXPECT_EQ(t.primary, QColor(0x10, 0x26, 0x1F));
    EXPECT_EQ(t.secondary, QColor(0xC8, 0xF3, 0x3D));
    EXPECT_EQ(t.surface, QColor(0xF3, 0xF5, 0xEF));
    EXPECT_EQ(t.window, QColor(0xF3, 0xF5, 0xEF));
    EXPECT_EQ(t.palette.color(QPalette::Window), QColor(0xF3, 0xF5, 0xEF));
    EXPECT_EQ(t.palette.color(QPalette::Base), QColor(Qt::white)) << "inputs are filled white";
    EXPECT_EQ(t.palette.color(QPalette::Highlight), t.primary);
}

TEST(AppTheme, EveryColourIsOpaque)
{
    const auto &t = AppTheme::light();
    for (const QColor &c : {t.primary, t.onPrimary, t.primaryContainer, t.onPrimaryContainer, t.secondary, t.onSecondary,
                            t.secondaryContainer, t.onSecondaryContainer, t.window, t.surface, t.onSurface,
                            t.onSurfaceVariant, t.surfaceContainerLowest, t.surfaceContainerLow, t.surfaceContainer,
                            t.surfaceContainerHigh, t.surfaceContainerHighest, t.outline, t.outlineVariant,
                            t.inverseSurface, t.inverseOnSurface, t.error, t.onError, t.success, t.warning,
                            t.warningContainer, t.disabledOnPrimary, t.disabledContent, t.disabledContainer})
        EXPECT_EQ(c.alpha(), 255) << c.name().toStdString();
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            EXPECT_EQ(t.palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)).alpha(), 255)
                << "group " << group << " role " << role;
    // The sheet writes colours only as #RRGGBB: no rgba(), no transparency left to chance.
    EXPECT_FALSE(t.styleSheet.contains(QStringLiteral("rgba")));
}

TEST(AppTheme, TheStyleSheetHasNoUnresolvedNames)
{
    const auto &sheet = AppTheme::light().styleSheet;
    EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("border: 1px solid #717972"))) << "inputs have a thin outline";
}

} // namespace
