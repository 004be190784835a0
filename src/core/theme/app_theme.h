#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace zendrel {

// The text roles: every size of type on a screen is one of these.
enum class TextRole {
    Caption,    // 13: small print under or beside a field
    Overline,   // 13 bold, spaced: a caption over a card ("RESUMEN DEL PARTE")
    Label,      // 14 semibold: the label over a field, an entry's state
    Body,       // 15: the base text
    BodyLarge,  // 16: switch labels, summary rows
    Subtitle,   // 16 semibold: a banner's text, a row caption
    Strong,     // 16 bold: figures and totals
    Tag,        // 16 bold, spaced: a status word ("BORRADOR")
    Title,      // 17 bold: card titles, a value shown on its own
    TitleLarge, // 18 bold: the figure a summary leads to
    Headline,   // 22 extra bold: section titles, the day's light
    Figure,     // 24 bold: a counter
};

struct TextStyle {
    int pixelSize;
    QFont::Weight weight;
    double letterSpacing = 0; // absolute, in pixels
};

// The application's single theme: a Material-style light scheme from the seed #10261F.
// One palette plus one style sheet; widgets read the named colours when they paint themselves.
struct AppTheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor window;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceContainerLowest; // cards, filled inputs
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;   // dialogs, sheets
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;         // message bar
    QColor inverseOnSurface;
    QColor inversePrimary;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor success;                // check marks, complete entries
    QColor warning;                // pending entries, alerts
    QColor warningContainer;
    QColor warningText;            // amber text that stays readable on white
    QColor onPrimaryMuted;         // secondary text on dark cards
    QColor dividerOnPrimary;       // rules on dark cards
    QColor disabledOnPrimary;      // icons of disabled app-bar actions
    QColor disabledContent;        // text and icons of disabled controls on surfaces
    QColor disabledContainer;

    // The marks of the traffic light: "Verde", "Amarillo", "Rojo", and black for "Negro".
    QColor lightGreen;
    QColor lightAmber;
    QColor lightRed;
    QColor lightBlack;

    QPalette palette;
    QString styleSheet;

    static const AppTheme &light();

    // The colour of a light word; any word but the three colours is black.
    QColor lightColor(const QString &light) const;

    static TextStyle textStyle(TextRole role);
    // `base` in the role's size, weight and spacing (family and the rest stay).
    static QFont font(TextRole role, QFont base = QFont());
};

} // namespace zendrel
