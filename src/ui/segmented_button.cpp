/*
 * Builds a row of checkable tool buttons, one per label. The selection lives in m_selected, not in
 * the buttons' own checked state. refresh copies m_selected into every button's checked state and
 * check icon after each change. Clicks go through clicked(), which emits selectionChanged;
 * setSelectedIndex and setSelectedText change the selection silently.
 */
#include "ui/segmented_button.h"

#include "core/theme/app_theme.h"
#include "ui/icons.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace zendrel {

SegmentedButton::SegmentedButton(const QStringList &labels, bool allowEmpty, QWidget *parent)
    : QWidget(parent), m_allowEmpty(allowEmpty)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(labels[i]);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(18, 18));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Tells the stylesheet which corners to round. With three labels, the segments are
        // "first", "middle" and "last"; a single label is "only".
        const char *position = labels.size() == 1 ? "only" : i == 0 ? "first" : i == labels.size() - 1 ? "last" : "middle";
        b->setProperty("segment", QString::fromLatin1(position));
        connect(b, &QToolButton::clicked, this, [this, i] { clicked(i); });
        row->addWidget(b);
        m_segments.append(b);
    }
    refresh();
}

QString SegmentedButton::selectedText() const
{
    return m_selected >= 0 ? m_segments[m_selected]->text() : QString();
}

void SegmentedButton::setSelectedIndex(int index)
{
    // Any out-of-range index, including -1, clears the choice.
    m_selected = (index >= 0 && index < m_segments.size()) ? index : -1;
    refresh();
}

void SegmentedButton::setSelectedText(const QString &text)
{
    int index = -1;
    // There is no early exit, so with duplicate labels the last match wins; an unknown text clears
    // the choice.
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i]->text() == text)
            index = i;
    setSelectedIndex(index);
}

void SegmentedButton::clicked(int index)
{
    // The button has already toggled itself off by the time this runs, so refresh is needed in
    // both branches.
    if (index == m_selected) {
        if (m_allowEmpty) {
            m_selected = -1;
            refresh();
            emit selectionChanged(-1);
        } else {
            refresh(); // the click unchecked it; the choice stays
        }
        return;
    }
    m_selected = index;
    refresh();
    emit selectionChanged(index);
}

void SegmentedButton::refresh()
{
    const auto &theme = AppTheme::light();
    for (int i = 0; i < m_segments.size(); ++i) {
        auto *b = m_segments[i];
        const bool chosen = i == m_selected;
        b->setChecked(chosen);
        // Only the chosen segment shows the check icon.
        b->setIcon(chosen ? Icons::icon(IconName::Check, theme.onSecondaryContainer) : QIcon());
    }
}

} // namespace zendrel
