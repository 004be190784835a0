#include "ui/app_style.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>

namespace zendrel {

void AppStyle::apply(const AppTheme &theme)
{
    if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(theme.palette);
    QFont font = QApplication::font();
    font.setPixelSize(15);
    QApplication::setFont(font);
    qApp->setStyleSheet(theme.styleSheet);
}

void AppStyle::declareLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace zendrel
