/*
 * Builds a banner row of icon, text and tag; the texts are set afterwards through the setters,
 * which write straight into the labels.
 */
#include "ui/banner.h"

#include "core/theme/app_theme.h"
#include "ui/typography.h"

#include <QBoxLayout>
#include <QLabel>

namespace zendrel {

Banner::Banner(IconName icon, QWidget *parent) : QFrame(parent)
{
    const AppTheme &t = AppTheme::light();
    // A dynamic property that style sheet selectors can match on.
    setProperty("banner", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    auto *mark = new QLabel(this);
    mark->setPixmap(Icons::pixmap(icon, 22, t.secondary, devicePixelRatioF()));
    row->addWidget(mark);
    m_text = Typography::label({}, TextRole::Subtitle, this);
    // The text takes the spare width, which pushes the tag to the right end.
    row->addWidget(m_text, 1);
    m_tag = Typography::label({}, TextRole::Tag, this, t.secondary);
    row->addWidget(m_tag);
}

void Banner::setText(const QString &text) { m_text->setText(text); }
QString Banner::text() const { return m_text->text(); }
void Banner::setTag(const QString &tag) { m_tag->setText(tag); }
QString Banner::tag() const { return m_tag->text(); }

} // namespace zendrel
