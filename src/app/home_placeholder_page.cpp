/*
 * Builds the placeholder first screen: a heavy "ZENDREL" title, a subtitle chosen by mode and an
 * empty body, at most 880 pixels wide.
 */
#include "app/home_placeholder_page.h"

#include "ui/app_bar.h"
#include "ui/card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zendrel {

HomePlaceholderPage::HomePlaceholderPage(Mode mode, QWidget *parent) : Page(parent), m_mode(mode)
{
    // Only the object name and the subtitle depend on the mode; the rest of the screen is the same
    // in both.
    setObjectName(mode == Mode::Local ? QStringLiteral("localHomePage") : QStringLiteral("authGatePlaceholder"));
    setTitle(QStringLiteral("ZENDREL"));
    appBar()->setTitleWeight(QFont::Black);
    setSubtitle(mode == Mode::Local ? QStringLiteral("Modo local") : QStringLiteral("Acceso de cuadrillas y oficina"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    setBody(body);
    setMaxBodyWidth(880);
}

} // namespace zendrel
