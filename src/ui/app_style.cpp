/*
 * Installs a theme on the whole application through static calls and fixes the toolkit's default
 * locale.
 */
#include "ui/app_style.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>

namespace zendrel {

void AppStyle::apply(const AppTheme &theme)
{
    // If the Fusion style cannot be created, the current style stays.
    if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(theme.palette);
    QApplication::setFont(AppTheme::font(TextRole::Body, QApplication::font()));
    qApp->setStyleSheet(theme.styleSheet);
}

void AppStyle::declareLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace zendrel
