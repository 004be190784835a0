#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace zendrel {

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
    QColor disabledOnPrimary;      // icons of disabled app-bar actions
    QColor disabledContent;        // text and icons of disabled controls on surfaces
    QColor disabledContainer;

    QPalette palette;
    QString styleSheet;

    static const AppTheme &light();
};

} // namespace zendrel
