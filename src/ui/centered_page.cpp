/*
 * Builds a title-less page body: a scroll area holds a coloured backdrop, and stretches centre a
 * holder both vertically and horizontally. On the brand backdrop the holder is a Card, and
 * m_content is its content layout; otherwise it is a plain widget with its own layout. addHeading
 * appends to m_content, so it works the same for either holder.
 */
#include "ui/centered_page.h"

#include "core/theme/app_theme.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zendrel {

namespace {
constexpr int contentWidth = 440;
}

CenteredPage::CenteredPage(Backdrop backdrop, QWidget *parent) : Page(parent), m_backdrop(backdrop)
{
    appBar()->hide();
    const auto &t = AppTheme::light();
    const QColor background = backdrop == Backdrop::Brand ? t.primary : t.window;

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("centeredScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("centeredBackdrop"));
    // Both the backdrop widget and the scroll area are given the colour through object-name
    // selectors. The colour therefore fills the whole page around the content, and the rules don't
    // leak into the content's own widgets.
    area->setStyleSheet(QStringLiteral("#centeredBackdrop { background: %1; }").arg(background.name()));
    scroll->setStyleSheet(QStringLiteral("#centeredScroll { background: %1; border: none; }").arg(background.name()));

    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(24, 24, 24, 24);
    // Stretches above and below the row (the second is added after it) centre the content
    // vertically. When the window is too low they shrink to nothing and the scroll area scrolls
    // instead.
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QWidget *holder = nullptr;
    if (backdrop == Backdrop::Brand) {
        auto *card = new Card;
        card->setObjectName(QStringLiteral("centeredCard"));
        m_content = card->contentLayout();
        holder = card;
    } else {
        holder = new QWidget;
        m_content = new QVBoxLayout(holder);
        m_content->setContentsMargins(0, 0, 0, 0);
    }
    m_content->setSpacing(14);
    holder->setMaximumWidth(contentWidth);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A stretch of 100 against 1 on each side lets the holder grow to its 440-unit maximum; the
    // side stretches then centre it.
    row->addWidget(holder, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(area);
    setBody(scroll, false);
}

QLabel *CenteredPage::addHeading(IconName icon, const QColor &iconColor, const QString &heading, const QString &text)
{
    const auto &t = AppTheme::light();
    auto *symbol = new QLabel;
    // The pixmap is rendered at the widget's device pixel ratio, so the 56-unit symbol stays sharp
    // on high-density screens.
    symbol->setPixmap(Icons::pixmap(icon, 56, iconColor, devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    m_content->addWidget(symbol);
    QLabel *title = Typography::label(heading, TextRole::Headline, nullptr,
                                      m_backdrop == Backdrop::Brand ? t.primary : t.onSurface);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    m_content->addWidget(title);
    if (!text.isEmpty()) {
        QLabel *line = Typography::label(text, TextRole::Body, nullptr, t.onSurfaceVariant);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        m_content->addWidget(line);
    }
    return title;
}

} // namespace zendrel
