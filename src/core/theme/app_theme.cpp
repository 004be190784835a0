/*
 * Builds the application's light theme: a fixed set of colours, from which a QPalette and a Qt
 * style sheet are derived, plus a table of text sizes and weights per role and the mapping from a
 * traffic-light name to its colour. makeLight assigns the base colours first, then mixes the
 * derived ones from them with over, and only then builds the palette and the sheet, which both
 * read the finished colours. The sheet is a template whose @-tokens are replaced with upper-case
 * hex colours and with font declarations taken from textStyle. AppTheme::light builds the theme
 * once and hands out the same instance on every call.
 */
#include "core/theme/app_theme.h"

#include "features/reports/domain/productivity_rules.h"

#include <iterator>

namespace zendrel {

namespace {

// Hover and pressed states are the content colour laid over the container at 8 % and 12 %,
// worked out here so that every colour of the sheet stays opaque.
QColor over(const QColor &base, const QColor &layer, double amount)
{
    // Each channel is a linear blend, base·(1−amount) + layer·amount, and the +0.5 rounds to
    // nearest because the int cast truncates. Example: primary (16,38,31) under white at 0.08
    // gives red 16·0.92 + 255·0.08 + 0.5 = 35.62, so 35; green comes out at 55 and blue at 49,
    // giving #233731, the filled button's hover colour.
    auto mix = [amount](int a, int b) { return int(a * (1.0 - amount) + b * amount + 0.5); };
    // The colour is built from three channels only, so the result is opaque whatever alpha the
    // inputs carry.
    return QColor(mix(base.red(), layer.red()), mix(base.green(), layer.green()), mix(base.blue(), layer.blue()));
}

// Gives "#RRGGBB" in upper case; the HexRgb format leaves out alpha, so any transparency is
// dropped on the way into the sheet.
QString hex(const QColor &c) { return c.name(QColor::HexRgb).toUpper(); }

// A text role as style sheet declarations, for the kit's own labels styled by the sheet.
QString css(TextRole role)
{
    const TextStyle t = AppTheme::textStyle(role);
    // The weight is written as the numeric value of the QFont weight enum. The text ends in a
    // semicolon, which is why the template can place @font(...) directly before further
    // declarations without a separator of its own.
    return QStringLiteral("font-size: %1px; font-weight: %2;").arg(t.pixelSize).arg(int(t.weight));
}

// Maps the theme onto Qt's palette roles, so that widgets the style sheet does not cover, and code
// that reads the palette, use the same colours: the containers become Base and AlternateBase,
// primary drives button text, highlight and links, and the inverse pair drives tooltips.
QPalette makePalette(const AppTheme &t)
{
    QPalette p;
    // Every group gets the same roles first; the Disabled group is adjusted afterwards, so those
    // overrides have to stay after this loop or it would reset them.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, t.window);
        p.setColor(group, QPalette::WindowText, t.onSurface);
        p.setColor(group, QPalette::Base, t.surfaceContainerLowest);
        p.setColor(group, QPalette::AlternateBase, t.surfaceContainerLow);
        p.setColor(group, QPalette::Text, t.onSurface);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, t.primary);
        p.setColor(group, QPalette::BrightText, t.onPrimary);
        p.setColor(group, QPalette::Highlight, t.primary);
        p.setColor(group, QPalette::HighlightedText, t.onPrimary);
        p.setColor(group, QPalette::ToolTipBase, t.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, t.inverseOnSurface);
        p.setColor(group, QPalette::PlaceholderText, t.onSurfaceVariant);
        p.setColor(group, QPalette::Link, t.primary);
        p.setColor(group, QPalette::LinkVisited, t.primary);
        p.setColor(group, QPalette::Light, t.surfaceContainerLowest);
        p.setColor(group, QPalette::Midlight, t.surfaceContainer);
        p.setColor(group, QPalette::Mid, t.outlineVariant);
        p.setColor(group, QPalette::Dark, t.outline);
        p.setColor(group, QPalette::Shadow, t.onSurfaceVariant);
    }
    // Disabled text uses the 38 % mix of onSurface over surface, and disabled input bases drop to
    // the low container, matching the :disabled rules of the style sheet.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, t.disabledContent);
    p.setColor(QPalette::Disabled, QPalette::Base, t.surfaceContainerLow);
    p.setColor(QPalette::Disabled, QPalette::Highlight, t.disabledContainer);
    return p;
}

QString makeStyleSheet(const AppTheme &t)
{
    // The sheet can only hold literal colours, so hover and pressed shades are mixed here: a
    // container with the colour drawn on it, 8 % for hover and 12 % for pressed. The surface,
    // dialog and sheet hovers mix in primary rather than a content colour.
    const QString primaryHover = hex(over(t.primary, t.onPrimary, 0.08));
    const QString primaryPressed = hex(over(t.primary, t.onPrimary, 0.12));
    const QString surfaceHover = hex(over(t.surface, t.primary, 0.08));
    const QString surfacePressed = hex(over(t.surface, t.primary, 0.12));
    const QString secondaryHover = hex(over(t.secondary, t.onSecondary, 0.08));
    const QString errorHover = hex(over(t.error, t.onError, 0.08));
    const QString dialogHover = hex(over(t.surfaceContainerHigh, t.primary, 0.08));
    const QString sheetHover = hex(over(t.surfaceContainerLow, t.primary, 0.08));

    // In the focus rules the border grows by 1px while the padding shrinks by 1px (10px 12px to
    // 9px 11px, 6px 8px to 5px 7px, and padding-right 36px to 35px for the combo box), so the text
    // does not shift when a field gains focus. A 48px height with a 24px radius makes buttons
    // pill-shaped and the 48×48 icon buttons circular. Selectors on [variant], [role], [card],
    // [tone] or [segment] match dynamic properties that widgets set; in Qt a widget whose property
    // changes later has to be re-polished to pick up the new rule.
    QString s = QStringLiteral(R"(
QToolTip { background: @inverseSurface; color: @inverseOnSurface; border: none; padding: 6px 8px; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background: @lowest; color: @onSurface; border: 1px solid @outline; border-radius: 8px;
    padding: 10px 12px; selection-background-color: @primaryContainer; selection-color: @onPrimaryContainer;
}
QPlainTextEdit, QTextEdit { padding: 6px 8px; }
QLineEdit, QAbstractSpinBox, QComboBox { min-height: 26px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid @primary; padding: 9px 11px;
}
QPlainTextEdit:focus, QTextEdit:focus { padding: 5px 7px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
    color: @disabledContent; border-color: @disabledContainer; background: @low;
}
QLineEdit[readOnly="true"] { background: @low; }
QComboBox { padding-right: 36px; }
QComboBox:focus { padding-right: 35px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 36px; border: none; }
QComboBox QAbstractItemView {
    background: @lowest; color: @onSurface; border: 1px solid @outlineVariant; outline: 0;
    selection-background-color: @primaryContainer; selection-color: @onPrimaryContainer; padding: 4px 0;
}
QComboBox QAbstractItemView::item { min-height: 44px; padding: 0 12px; }

QPushButton {
    min-height: 48px; padding: 0 24px; border-radius: 24px; font-weight: 600;
    background: transparent; color: @primary; border: 1px solid @outline;
}
QPushButton:hover { background: @surfaceHover; }
QPushButton:pressed { background: @surfacePressed; }
QPushButton:disabled { color: @disabledContent; border-color: @disabledContainer; background: transparent; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; border: none; }
QPushButton[variant="filled"]:hover { background: @primaryHover; }
QPushButton[variant="filled"]:pressed { background: @primaryPressed; }
QPushButton[variant="filled"]:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton[variant="tonal"] { background: @secondary; color: @onSecondary; border: none; }
QPushButton[variant="tonal"]:hover { background: @secondaryHover; }
QPushButton[variant="tonal"]:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton[variant="danger"] { background: @error; color: @onError; border: none; }
QPushButton[variant="danger"]:hover { background: @errorHover; }
QPushButton[variant="danger"]:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton[variant="text"] { border: none; padding: 0 14px; }
QPushButton[variant="text"]:disabled { background: transparent; }
QPushButton[variant="field"] { text-align: left; border-radius: 8px; padding: 0 14px; color: @onSurface;
    background: @lowest; @font(title) }
QFrame[readOnlyField="true"] { background: @low; border-radius: 8px; }

QToolButton[variant="icon"] {
    min-width: 48px; max-width: 48px; min-height: 48px; max-height: 48px; padding: 0;
    border: none; border-radius: 24px; background: transparent;
}
QToolButton[variant="icon"]:hover { background: @surfaceHover; }
QToolButton[variant="icon"]:pressed { background: @surfacePressed; }

QWidget#appBar { background: @primary; }
QLabel#appBarTitle { color: @onPrimary; font-size: 21px; }
QLabel#appBarSubtitle { color: @secondary; font-size: 13px; }
QWidget#appBar QToolButton { border: none; border-radius: 24px; background: transparent;
    min-width: 48px; max-width: 48px; min-height: 48px; max-height: 48px; padding: 0; }
QWidget#appBar QToolButton:hover { background: @primaryHover; }
QWidget#appBar QToolButton:pressed { background: @primaryPressed; }

QWidget#pageBottomBar { background: @lowest; border-top: 1px solid @outlineVariant; }
QScrollArea#pageScroll, QWidget#pageScrollContent { background: @window; border: none; }

QFrame[card="true"] { background: @lowest; border: 1px solid @outlineVariant; border-radius: 16px; }
QFrame[card="true"][tone="dark"] { background: @primary; border: none; }
QFrame[card="true"][tone="dark"] QLabel { color: @onPrimary; }
QFrame[card="true"][tone="warning"] { background: @warningContainer; border: 1px solid @warningBorder; }
QFrame[card="true"][tone="muted"] { background: @container; border: none; }
QLabel[role="cardTitle"] { @font(title) color: @onSurface; }
QLabel[role="sectionTitle"] { @font(headline) color: @onSurface; }
QLabel[role="sectionNumber"] { background: @primary; color: @secondary; border-radius: 18px;
    min-width: 36px; max-width: 36px; min-height: 36px; max-height: 36px; font-weight: 800; font-size: 14px; }
QLabel[role="rowLabel"] { color: @onSurfaceVariant; }
QLabel[role="rowValue"] { color: @onSurface; }
QLabel[role="rowLabel"][strong="true"], QLabel[role="rowValue"][strong="true"] { color: @primary; }
QFrame[card="true"][tone="dark"] QLabel[role="rowLabel"] { color: @onPrimaryMuted; }
QFrame[card="true"][tone="dark"] QLabel[role="rowLabel"][strong="true"],
QFrame[card="true"][tone="dark"] QLabel[role="rowValue"][strong="true"] { color: @secondary; }
QFrame[divider="true"] { background: @outlineVariant; border: none; }
QFrame[card="true"][tone="dark"] QFrame[divider="true"] { background: @dividerOnPrimary; }
QFrame[banner="true"] { background: @primary; border-radius: 14px; }
QFrame[banner="true"] QLabel { color: @onPrimary; }
QLabel[role="caption"] { color: @onSurfaceVariant; font-size: 13px; }

QWidget#dialogPanel { background: @high; border-radius: 28px; }
QLabel#dialogTitle { color: @onSurface; font-size: 22px; }
QLabel#dialogText { color: @onSurfaceVariant; font-size: 15px; }
QWidget#dialogPanel QPushButton[variant="text"]:hover { background: @dialogHover; }
QWidget#sheetPanel { background: @low; border-top-left-radius: 28px; border-top-right-radius: 28px; }
QLabel#sheetTitle { color: @onSurface; font-size: 20px; font-weight: 600; }
QWidget#sheetDragHandle { background: transparent; }
QPushButton[variant="sheetChoice"] { text-align: left; border: none; border-radius: 12px; padding: 0 16px;
    min-height: 56px; color: @onSurface; font-weight: 500; font-size: 16px; }
QPushButton[variant="sheetChoice"]:hover { background: @sheetHover; }

QFrame#messageBar { background: @inverseSurface; border-radius: 8px; }
QLabel#messageBarText { color: @inverseOnSurface; font-size: 15px; }

QToolButton[segment] {
    min-height: 46px; padding: 0 18px; background: transparent; color: @onSurface; font-weight: 600;
    border: 1px solid @outline; border-left: none; border-radius: 0;
}
QToolButton[segment="first"] { border-left: 1px solid @outline; border-top-left-radius: 24px; border-bottom-left-radius: 24px; }
QToolButton[segment="last"] { border-top-right-radius: 24px; border-bottom-right-radius: 24px; }
QToolButton[segment="only"] { border-left: 1px solid @outline; border-radius: 24px; }
QToolButton[segment]:hover { background: @surfaceHover; }
QToolButton[segment]:checked { background: @secondaryContainer; color: @onSecondaryContainer; }
QToolButton[segment]:disabled { color: @disabledContent; border-color: @disabledContainer; }

QToolButton[chip="true"] { min-height: 32px; padding: 0 12px; border: 1px solid @outline; border-radius: 8px;
    background: transparent; color: @onSurfaceVariant; font-weight: 600; }
QToolButton[chip="true"]:hover { background: @surfaceHover; }
QToolButton[chip="true"]:checked { background: @secondaryContainer; border-color: @secondaryContainer;
    color: @onSecondaryContainer; }

QTabBar::tab { padding: 12px 20px; background: transparent; border: none; border-bottom: 3px solid transparent;
    color: @onSurfaceVariant; font-weight: 600; min-height: 24px; }
QTabBar::tab:selected { color: @primary; border-bottom: 3px solid @primary; }
QTabWidget::pane { border: none; }

QWidget#menuPanel { background: @container; border: 1px solid @outlineVariant; border-radius: 8px; }
QScrollArea#menuScroll, QScrollArea#menuScroll > QWidget > QWidget { background: transparent; }
QPushButton[variant="menuItem"] { text-align: left; border: none; border-radius: 0; min-height: 48px;
    padding: 0 28px 0 20px; color: @onSurface; background: transparent; font-weight: 400; }
QPushButton[variant="menuItem"]:hover, QPushButton[variant="menuItem"]:focus { background: @highest; }
QPushButton[variant="menuItem"]:disabled { color: @disabledContent; }

QMenu { background: @container; border: 1px solid @outlineVariant; padding: 6px 0; }
QMenu::item { padding: 12px 28px 12px 20px; color: @onSurface; }
QMenu::item:selected { background: @highest; }
QMenu::item:disabled { color: @disabledContent; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: @outlineVariant; border-radius: 3px; }
QScrollBar::handle:hover { background: @outline; }
QScrollBar::handle:vertical { min-height: 36px; }
QScrollBar::handle:horizontal { min-width: 36px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCheckBox, QRadioButton { spacing: 12px; min-height: 40px; }
QCheckBox::indicator, QRadioButton::indicator { width: 20px; height: 20px; }

QProgressBar { background: @container; border: none; border-radius: 3px; max-height: 6px; text-align: center; }
QProgressBar::chunk { background: @primary; border-radius: 3px; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: @high; }
QCalendarWidget QToolButton { color: @onSurface; background: transparent; border: none; border-radius: 20px;
    font-weight: 600; font-size: 15px; min-height: 40px; padding: 0 10px; }
QCalendarWidget QToolButton:hover { background: @dialogHover; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QToolButton#qt_calendar_prevmonth, QCalendarWidget QToolButton#qt_calendar_nextmonth {
    min-width: 40px; max-width: 40px; qproperty-iconSize: 22px; }
QCalendarWidget QMenu { background: @lowest; }
QCalendarWidget QSpinBox { min-height: 28px; padding: 2px 6px; }
QCalendarWidget QAbstractItemView:enabled { background: @high; color: @onSurface; font-size: 15px; outline: 0;
    selection-background-color: @primary; selection-color: @onPrimary; }
QCalendarWidget QAbstractItemView:disabled { color: @disabledContent; }
)");

    // Replacements run in table order. Any @-token in the template without an entry here would
    // stay in the sheet as literal text, so each new token needs a row. @warningBorder is the only
    // colour mixed inline: warning laid over warningContainer at 35 %.
    const std::pair<const char *, QString> tokens[] = {
        {"@font(title)", css(TextRole::Title)},
        {"@font(headline)", css(TextRole::Headline)},
        {"@primaryContainer", hex(t.primaryContainer)},
        {"@onPrimaryContainer", hex(t.onPrimaryContainer)},
        {"@onPrimaryMuted", hex(t.onPrimaryMuted)},
        {"@primaryHover", primaryHover},
        {"@primaryPressed", primaryPressed},
        {"@primary", hex(t.primary)},
        {"@onPrimary", hex(t.onPrimary)},
        {"@secondaryContainer", hex(t.secondaryContainer)},
        {"@onSecondaryContainer", hex(t.onSecondaryContainer)},
        {"@secondaryHover", secondaryHover},
        {"@secondary", hex(t.secondary)},
        {"@onSecondary", hex(t.onSecondary)},
        {"@window", hex(t.window)},
        {"@onSurfaceVariant", hex(t.onSurfaceVariant)},
        {"@onSurface", hex(t.onSurface)},
        {"@surfaceHover", surfaceHover},
        {"@surfacePressed", surfacePressed},
        {"@lowest", hex(t.surfaceContainerLowest)},
        {"@low", hex(t.surfaceContainerLow)},
        {"@container", hex(t.surfaceContainer)},
        {"@highest", hex(t.surfaceContainerHighest)},
        {"@high", hex(t.surfaceContainerHigh)},
        {"@outlineVariant", hex(t.outlineVariant)},
        {"@outline", hex(t.outline)},
        {"@inverseSurface", hex(t.inverseSurface)},
        {"@inverseOnSurface", hex(t.inverseOnSurface)},
        {"@errorHover", errorHover},
        {"@onError", hex(t.onError)},
        {"@error", hex(t.error)},
        {"@warningContainer", hex(t.warningContainer)},
        {"@dividerOnPrimary", hex(t.dividerOnPrimary)},
        {"@warningBorder", hex(over(t.warningContainer, t.warning, 0.35))},
        {"@disabledContent", hex(t.disabledContent)},
        {"@disabledContainer", hex(t.disabledContainer)},
        {"@dialogHover", dialogHover},
        {"@sheetHover", sheetHover},
    };
    // Longer tokens come before their prefixes in the table, so a plain replace is safe.
    for (const auto &[token, value] : tokens)
        s.replace(QLatin1String(token), value);
    return s;
}

// Assignment order matters. The derived colours at the end read primary, surface and onSurface,
// and the palette and sheet read everything, so new base colours belong above the derived block.
AppTheme makeLight()
{
    AppTheme t;
    t.primary = QColor(0x10, 0x26, 0x1F);
    t.onPrimary = QColor(0xFF, 0xFF, 0xFF);
    t.primaryContainer = QColor(0xCD, 0xE8, 0xDA);
    t.onPrimaryContainer = QColor(0x0A, 0x20, 0x19);
    t.secondary = QColor(0xC8, 0xF3, 0x3D);
    t.onSecondary = QColor(0x10, 0x26, 0x1F);
    t.secondaryContainer = QColor(0xE2, 0xF5, 0xA0);
    t.onSecondaryContainer = QColor(0x1A, 0x24, 0x00);
    t.window = QColor(0xF3, 0xF5, 0xEF);
    t.surface = QColor(0xF3, 0xF5, 0xEF);
    t.onSurface = QColor(0x19, 0x1C, 0x1A);
    t.onSurfaceVariant = QColor(0x41, 0x49, 0x43);
    t.surfaceContainerLowest = QColor(0xFF, 0xFF, 0xFF);
    t.surfaceContainerLow = QColor(0xED, 0xF0, 0xE9);
    t.surfaceContainer = QColor(0xE7, 0xEA, 0xE3);
    t.surfaceContainerHigh = QColor(0xE1, 0xE5, 0xDE);
    t.surfaceContainerHighest = QColor(0xDB, 0xDF, 0xD8);
    t.outline = QColor(0x71, 0x79, 0x72);
    t.outlineVariant = QColor(0xC1, 0xC9, 0xC1);
    t.inverseSurface = QColor(0x2E, 0x31, 0x2F);
    t.inverseOnSurface = QColor(0xEF, 0xF2, 0xEC);
    t.inversePrimary = QColor(0xA6, 0xD0, 0xBE);
    t.error = QColor(0xBA, 0x1A, 0x1A);
    t.onError = QColor(0xFF, 0xFF, 0xFF);
    t.errorContainer = QColor(0xFF, 0xDA, 0xD6);
    t.onErrorContainer = QColor(0x41, 0x00, 0x02);
    t.success = QColor(0x2E, 0x7D, 0x32);
    t.warning = QColor(0xE0, 0x86, 0x00);
    t.warningContainer = QColor(0xFF, 0xEB, 0xD2);
    t.warningText = QColor(0x8A, 0x52, 0x00);
    t.onPrimaryMuted = QColor(0xC9, 0xD6, 0xCF);
    // 60/255 of onPrimary over primary, about 23.5 %. Red is 16·(195/255) + 60 + 0.5 = 72.7, so
    // 72; green is 89 and blue is 84, which makes the divider #485954.
    t.dividerOnPrimary = over(t.primary, t.onPrimary, 60.0 / 255.0);
    t.lightGreen = QColor(0x43, 0xA0, 0x47);
    t.lightAmber = QColor(0xF5, 0xA6, 0x23);
    t.lightRed = QColor(0xE5, 0x39, 0x35);
    t.lightBlack = QColor(0x00, 0x00, 0x00);
    // Disabled colours are the content colour over its background, at 38 % for content and 12 %
    // for containers. For example, onSurface (25,28,26) over surface (243,245,239) at 0.38 gives
    // red 243·0.62 + 25·0.38 + 0.5 = 160.66, so 160, and the result is #A0A39E.
    t.disabledOnPrimary = over(t.primary, t.onPrimary, 0.38);
    t.disabledContent = over(t.surface, t.onSurface, 0.38);
    t.disabledContainer = over(t.surface, t.onSurface, 0.12);
    // Both builders read the finished colours, so they must come after every assignment above; the
    // sheet's font tokens come from the static textStyle table and need no theme.
    t.palette = makePalette(t);
    t.styleSheet = makeStyleSheet(t);
    return t;
}

} // namespace

// Built on the first call by a function-local static, whose initialisation C++ makes thread-safe.
// Every later call returns a reference to that same object, which stays valid until the program
// exits.
const AppTheme &AppTheme::light()
{
    static const AppTheme theme = makeLight();
    return theme;
}

// Compares the name with the three light constants from the productivity rules, and yellow is
// drawn with lightAmber. Any other string, including an empty or unknown one, falls through to
// lightBlack.
QColor AppTheme::lightColor(const QString &light) const
{
    if (light == kLightGreen)
        return lightGreen;
    if (light == kLightYellow)
        return lightAmber;
    if (light == kLightRed)
        return lightRed;
    return lightBlack;
}

// Reads a fixed table indexed by the enum's underlying value, so role must be one of the declared
// TextRole values.
TextStyle AppTheme::textStyle(TextRole role)
{
    // In the order of TextRole.
    static const TextStyle styles[] = {
        {13, QFont::Normal},      // Caption
        {13, QFont::Bold, 1.5},   // Overline
        {14, QFont::DemiBold},    // Label
        {15, QFont::Normal},      // Body
        {16, QFont::Normal},      // BodyLarge
        {16, QFont::DemiBold},    // Subtitle
        {16, QFont::Bold},        // Strong
        {16, QFont::Bold, 1.2},   // Tag
        {17, QFont::Bold},        // Title
        {18, QFont::Bold},        // TitleLarge
        {22, QFont::ExtraBold},   // Headline
        {24, QFont::Bold},        // Figure
    };
    // Checks only that the table has one row for each role up to Figure, taking Figure as the last
    // role. It cannot notice two rows swapped, so a new role needs its row at the same position it
    // has in the enum.
    static_assert(std::size(styles) == size_t(TextRole::Figure) + 1, "one style for every role");
    return styles[size_t(role)];
}

// Works on a copy of base, so the caller's font is untouched and its family and other settings
// carry over. Size, weight and, when the style has one, letter spacing are replaced.
QFont AppTheme::font(TextRole role, QFont base)
{
    const TextStyle t = textStyle(role);
    // A pixel size replaces any point size that base had.
    base.setPixelSize(t.pixelSize);
    base.setWeight(t.weight);
    // Zero means the role has no spacing of its own, so base's spacing stays. Otherwise the value
    // adds that many pixels between characters, for example 1.5 for Overline and 1.2 for Tag.
    if (t.letterSpacing != 0)
        base.setLetterSpacing(QFont::AbsoluteSpacing, t.letterSpacing);
    return base;
}

} // namespace zendrel
