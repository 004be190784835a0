/*
 * Builds a modal card on an Overlay from DialogOptions: an optional header with icon and title, a
 * scrolling body with text and any supplied content widget, and a footer with leading widgets and
 * one button per choice. Parts with nothing to show are hidden and take no space. A button click
 * goes through pressed, which consults canClose, runs the choice's callback and finishes the
 * dialog with the button's index. layoutPanel sizes and centres the panel in the host, letting the
 * body shrink and scroll when everything does not fit.
 */
#include "ui/kit_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace zendrel {

namespace {
// Padding around the panel's contents and spacing between header, body and footer.
constexpr int kPadding = 24;
constexpr int kSpacing = 16;
} // namespace

KitDialog::KitDialog(QWidget *host, DialogOptions options) : Overlay(host), m_options(std::move(options))
{
    setObjectName(m_options.objectName.isEmpty() ? QStringLiteral("kitDialog") : m_options.objectName);
    setDismissible(m_options.dismissible);
    setInitialFocus(m_options.initialFocus);

    QWidget *p = panel();
    p->setObjectName(QStringLiteral("dialogPanel"));
    p->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(p);
    // The bottom margin is 4 short because the footer row adds 4 above itself.
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding - 4);
    column->setSpacing(kSpacing);

    m_header = new QWidget(p);
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(kSpacing);
    if (m_options.icon && m_options.icon->name != IconName::None) {
        auto *icon = new QLabel(m_header);
        icon->setObjectName(QStringLiteral("dialogIcon"));
        // The icon is rendered at the application's device pixel ratio so it stays sharp on dense
        // screens.
        const qreal dpr = qApp->devicePixelRatio();
        icon->setPixmap(Icons::pixmap(m_options.icon->name, m_options.icon->size, m_options.icon->color, dpr));
        headerLayout->addWidget(icon, 0, Qt::AlignHCenter);
    }
    m_title = new QLabel(m_options.title, m_header);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    if (m_options.icon)
        m_title->setAlignment(Qt::AlignHCenter);
    m_title->setVisible(!m_options.title.isEmpty());
    headerLayout->addWidget(m_title);
    m_header->setVisible(!m_options.title.isEmpty() || m_options.icon);
    column->addWidget(m_header);

    m_scroll = new QScrollArea(p);
    m_scroll->setObjectName(QStringLiteral("dialogScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent so the panel's styled background shows through the scroll area and the body
    // inside it.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scrollBody = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_scrollBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(kSpacing);
    m_text = new QLabel(m_options.text, m_scrollBody);
    m_text->setObjectName(QStringLiteral("dialogText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    if (m_options.selectableText)
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setVisible(!m_options.text.isEmpty());
    bodyLayout->addWidget(m_text);
    if (m_options.content) {
        m_content = m_options.content;
        // Reparenting into the body makes the dialog own the content widget and delete it along
        // with itself.
        m_content->setParent(m_scrollBody);
        bodyLayout->addWidget(m_content);
        m_content->show();
    }
    m_scroll->setWidget(m_scrollBody);
    m_scroll->setVisible(!m_options.text.isEmpty() || m_content);
    column->addWidget(m_scroll, 1);

    m_footer = new QWidget(p);
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    // Leading widgets go before the stretch and buttons after it, so the buttons sit at the right
    // end.
    for (auto *w : m_options.leadingActions) {
        w->setParent(m_footer);
        row->addWidget(w);
    }
    row->addStretch(1);
    for (int i = 0; i < m_options.buttons.size(); ++i) {
        const auto &choice = m_options.buttons[i];
        auto *b = Buttons::create(choice.text, choice.style, choice.icon, m_footer);
        if (!choice.objectName.isEmpty())
            b->setObjectName(choice.objectName);
        // Each button captures its index, so pressed knows which choice in m_options.buttons it
        // stands for.
        connect(b, &QPushButton::clicked, this, [this, i] { pressed(i); });
        row->addWidget(b);
        m_buttons.append(b);
    }
    m_footer->setVisible(!m_options.buttons.isEmpty() || !m_options.leadingActions.isEmpty());
    column->addWidget(m_footer);
}

KitDialog::~KitDialog() = default;

QList<KitDialog *> KitDialog::openDialogs() { return openOf<KitDialog>(); }

QString KitDialog::title() const { return m_title->text(); }
QString KitDialog::text() const { return m_text->text(); }

QStringList KitDialog::buttonTexts() const
{
    QStringList texts;
    for (auto *b : m_buttons)
        texts.append(b->text());
    return texts;
}

QPushButton *KitDialog::button(const QString &text) const
{
    for (auto *b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

bool KitDialog::press(const QString &text) { return pressButton(button(text)); }

void KitDialog::pressed(int index)
{
    // Once finished, further presses such as a quick second click do nothing.
    if (isFinished())
        return;
    const auto &choice = m_options.buttons[index];
    // canClose can veto only closing choices; a veto skips the callback as well.
    if (choice.closes && m_options.canClose && !m_options.canClose(index))
        return;
    // The callback may delete the dialog; the guard keeps finish from running on a destroyed
    // object.
    QPointer<KitDialog> self(this);
    if (choice.onPressed)
        choice.onPressed();
    if (self && choice.closes)
        finish(index);
}

void KitDialog::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter presses the default button when its index is in range; a disabled default button
    // swallows Enter without acting.
    if (enter && m_options.defaultButton >= 0 && m_options.defaultButton < m_buttons.size()) {
        if (m_buttons[m_options.defaultButton]->isEnabled())
            pressed(m_options.defaultButton);
        e->accept();
        return;
    }
    Overlay::keyPressEvent(e);
}

void KitDialog::layoutPanel()
{
    // The panel is maxWidth wide, narrowed to fit the host less padding but never below 280 or the
    // host's width. Example: a 300-wide host with maxWidth 560 gives min(560, 252) = 252, raised
    // to 280.
    const int panelWidth = std::max(std::min(m_options.maxWidth, width() - 2 * kPadding), std::min(280, width()));
    const int inner = panelWidth - 2 * kPadding;

    // Top padding plus the shorter bottom padding: 44 pixels.
    int chrome = kPadding + (kPadding - 4);
    int visibleParts = 0;
    if (m_header->isVisibleTo(panel())) {
        // Measured at the inner width so a wrapped title counts all its lines.
        chrome += m_header->hasHeightForWidth() ? m_header->heightForWidth(inner) : m_header->sizeHint().height();
        ++visibleParts;
    }
    if (m_footer->isVisibleTo(panel())) {
        chrome += m_footer->sizeHint().height();
        ++visibleParts;
    }
    int body = 0;
    if (m_scroll->isVisibleTo(panel())) {
        ++visibleParts;
        auto *layout = m_scrollBody->layout();
        body = layout->hasHeightForWidth() ? layout->heightForWidth(inner) : layout->sizeHint().height();
    }
    // One spacing between each pair of visible parts, e.g. 32 for three parts.
    chrome += kSpacing * std::max(0, visibleParts - 1);
    // The panel may be as tall as the host less padding, but never under 120.
    const int maxHeight = std::max(120, height() - 2 * kPadding);
    // The body gets whatever height the other parts leave and scrolls beyond it. Example:
    // maxHeight 600, chrome 200 and a 500-pixel body give a 400-pixel body and a 600-pixel panel.
    const int bodyHeight = std::min(body, std::max(0, maxHeight - chrome));
    m_scroll->setFixedHeight(bodyHeight);
    const int panelHeight = std::min(maxHeight, chrome + bodyHeight);
    panel()->setGeometry((width() - panelWidth) / 2, (height() - panelHeight) / 2, panelWidth, panelHeight);
}

} // namespace zendrel
