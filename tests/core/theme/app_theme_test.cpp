/*
 * Checks the light theme from AppTheme::light(): its brand colours and the palette roles tied to
 * them, full opacity of every listed colour and every palette entry, a style sheet with no
 * leftover '@' names or rgba() values, the case-sensitive light-word colour lookup, and the fonts
 * AppTheme::font() derives from a base font for each text role.
 */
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
    // Window and surface are expected to hold the same value, and the palette's Window role must
    // equal it, so the named colours and the QPalette stay in step.
    EXPECT_EQ(t.window, QColor(0xF3, 0xF5, 0xEF));
    EXPECT_EQ(t.palette.color(QPalette::Window), QColor(0xF3, 0xF5, 0xEF));
    EXPECT_EQ(t.palette.color(QPalette::Base), QColor(Qt::white)) << "inputs are filled white";
    EXPECT_EQ(t.palette.color(QPalette::Highlight), t.primary);
}

TEST(AppTheme, EveryColourIsOpaque)
{
    const auto &t = AppTheme::light();
    // Only the colours named in this list are checked; a colour added to the theme is covered only
    // once it is appended here.
    for (const QColor &c : {t.primary, t.onPrimary, t.primaryContainer, t.onPrimaryContainer, t.secondary, t.onSecondary,
                            t.secondaryContainer, t.onSecondaryContainer, t.window, t.surface, t.onSurface,
                            t.onSurfaceVariant, t.surfaceContainerLowest, t.surfaceContainerLow, t.surfaceContainer,
                            t.surfaceContainerHigh, t.surfaceContainerHighest, t.outline, t.outlineVariant,
                            t.inverseSurface, t.inverseOnSurface, t.error, t.onError, t.success, t.warning,
                            t.warningContainer, t.warningText, t.onPrimaryMuted, t.dividerOnPrimary, t.lightGreen,
                            t.lightAmber, t.lightRed, t.lightBlack, t.disabledOnPrimary, t.disabledContent,
                            t.disabledContainer})
        EXPECT_EQ(c.alpha(), 255) << c.name().toStdString();
    // Walks every colour group and role pair of the palette, not just the roles tested above, so
    // any entry with alpha below 255 fails and reports its group and role indices.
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
    // An '@' anywhere counts as a name left unreplaced; the whole sheet is printed on failure to
    // show where.
    EXPECT_FALSE(sheet.contains(QLatin1Char('@'))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("border: 1px solid #717972"))) << "inputs have a thin outline";
}

TEST(AppTheme, EveryLightWordHasItsColour)
{
    const auto &t = AppTheme::light();
    const struct {
        const char *word;
        QColor colour;
    } cases[] = {{"Verde", t.lightGreen}, {"Amarillo", t.lightAmber}, {"Rojo", t.lightRed},
                 {"Negro", Qt::black},    {"", Qt::black},            {"verde", Qt::black}};
    for (const auto &c : cases)
        EXPECT_EQ(t.lightColor(QString::fromUtf8(c.word)), c.colour) << c.word;
    EXPECT_GT(t.lightGreen.green(), t.lightGreen.red());
    EXPECT_GT(t.lightRed.red(), t.lightRed.green());
    EXPECT_NE(t.lightAmber, t.lightRed);
}

TEST(AppTheme, TextRolesGiveTheirSizeAndWeightAndKeepTheFamily)
{
    const struct {
        TextRole role;
        int pixels;
        QFont::Weight weight;
        bool spaced;
    } cases[] = {
        {TextRole::Caption, 13, QFont::Normal, false}, {TextRole::Overline, 13, QFont::Bold, true},
        {TextRole::Label, 14, QFont::DemiBold, false}, {TextRole::Body, 15, QFont::Normal, false},
        {TextRole::BodyLarge, 16, QFont::Normal, false}, {TextRole::Subtitle, 16, QFont::DemiBold, false},
        {TextRole::Strong, 16, QFont::Bold, false},    {TextRole::Tag, 16, QFont::Bold, true},
        {TextRole::Title, 17, QFont::Bold, false},     {TextRole::TitleLarge, 18, QFont::Bold, false},
        {TextRole::Headline, 22, QFont::ExtraBold, false}, {TextRole::Figure, 24, QFont::Bold, false},
    };
    // An italic base of another family lets the loop see that font() keeps family and italic from
    // the base and only sets pixel size, weight and letter spacing.
    QFont base(QStringLiteral("Serif"));
    base.setItalic(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixels);
        const QFont f = AppTheme::font(c.role, base);
        EXPECT_EQ(f.pixelSize(), c.pixels);
        EXPECT_EQ(f.weight(), c.weight);
        EXPECT_EQ(f.letterSpacing() > 0, c.spaced);
        EXPECT_EQ(f.family(), base.family());
        EXPECT_TRUE(f.italic());
    }
}

TEST(AppTheme, TheSheetSizesTitlesWithTheTextRoles)
{
    const auto &sheet = AppTheme::light().styleSheet;
    // The CSS weights 700 and 800 are Bold and ExtraBold, matching the Title (17 px) and Headline
    // (22 px) rows of the text-role table.
    EXPECT_TRUE(sheet.contains(QStringLiteral("QLabel[role=\"cardTitle\"] { font-size: 17px; font-weight: 700;")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QLabel[role=\"sectionTitle\"] { font-size: 22px; font-weight: 800;")));
}

} // namespace
