/*
 * Shows content in a panel that rises from the bottom of a host window as an Overlay. The panel
 * holds a drag handle, an optional title and the content, which is either scrolled by the sheet or
 * left to scroll itself. open() builds the sheet, opens it and awaits its result; choose() builds
 * a list of buttons whose click finishes the enclosing sheet with that button's index. The panel's
 * height is decided once, on the first layout that has a height, and is then changed by dragging
 * the handle. A drag that ends below a quarter of the overlay's height dismisses the sheet when
 * that is allowed.
 */
#include "ui/bottom_sheet.h"

#include "common/errors.h"
#include "core/theme/app_theme.h"
#include "ui/buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zendrel {

namespace {
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sheetDragHandle"));
        setFixedHeight(36);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::light().onSurfaceVariant);
        // A 32-by-4 rounded bar, centred across the handle and 14 pixels from its top.
        const QRectF bar((width() - 32) / 2.0, 14, 32, 4);
        p.drawRoundedRect(bar, 2, 2);
    }
};

// A sheet sized to its content takes at most three quarters of the overlay's height.
constexpr double kMaxFitShare = 0.75;
constexpr int kMinDragHeight = 48;
} // namespace

BottomSheet::BottomSheet(QWidget *host, QWidget *content, BottomSheetOptions options)
    : Overlay(host), m_options(std::move(options)), m_content(content)
{
    setObjectName(m_options.objectName.isEmpty() ? QStringLiteral("bottomSheet") : m_options.objectName);
    setDismissible(m_options.dismissible);

    QWidget *p = panel();
    p->setObjectName(QStringLiteral("sheetPanel"));
    p->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(p);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_handle = new DragHandle(p);
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);

    m_title = new QLabel(m_options.title, p);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(24, 0, 24, 12);
    m_title->setVisible(!m_options.title.isEmpty());
    column->addWidget(m_title);

    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    // Content that scrolls itself sits directly in the body and fills it; no scroll area is added.
    if (m_options.contentScrolls) {
        bodyLayout->setContentsMargins(16, 0, 16, 0);
        if (m_content) {
            m_content->setParent(m_body);
            bodyLayout->addWidget(m_content, 1);
        }
        column->addWidget(m_body, 1);
        return;
    }
    auto *scroll = new QScrollArea(p);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    bodyLayout->setContentsMargins(16, 0, 16, 24);
    if (m_content) {
        m_content->setParent(m_body);
        bodyLayout->addWidget(m_content);
    }
    // The stretch below keeps short content at the top of the scroll area.
    bodyLayout->addStretch(1);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);
}

BottomSheet::~BottomSheet() = default;

QCoro::Task<QVariant> BottomSheet::open(QWidget *parent, QWidget *content, BottomSheetOptions options)
{
    if (!parent)
        parent = QApplication::activeWindow();
    // The sheet would have taken ownership of the content, so with no window to show it in, the
    // content is deleted here.
    if (!parent) {
        delete content;
        throw InvalidArgument(QStringLiteral("No hay ventana para la hoja"));
    }
    auto *sheet = new BottomSheet(parent, content, std::move(options));
    // Qualified, since the static open() hides Overlay's own open().
    sheet->Overlay::open();
    co_return co_await sheet->result();
}

QCoro::Task<std::optional<int>> BottomSheet::choose(QWidget *parent, QString title, QList<SheetChoice> choices)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (int i = 0; i < choices.size(); ++i) {
        auto *b = Buttons::create(choices[i].text, ButtonStyle::Text, IconName::None, list);
        b->setProperty("variant", QStringLiteral("sheetChoice"));
        if (choices[i].icon != IconName::None) {
            b->setIcon(Icons::icon(choices[i].icon, AppTheme::light().onSurfaceVariant));
            b->setIconSize(QSize(24, 24));
        }
        if (!choices[i].objectName.isEmpty())
            b->setObjectName(choices[i].objectName);
        // The button looks up its sheet only when clicked, because the sheet does not exist yet at
        // this point; i is captured by value.
        QObject::connect(b, &QPushButton::clicked, b, [b, i] {
            if (auto *sheet = BottomSheet::of(b))
                sheet->finish(i);
        });
        column->addWidget(b);
    }
    BottomSheetOptions options;
    options.title = std::move(title);
    // Zero lets layoutPanel() size the sheet to its content.
    options.initialHeight = 0;
    const QVariant answer = co_await open(parent, list, std::move(options));
    // An invalid answer means the sheet closed without a choice.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt();
}

BottomSheet *BottomSheet::of(const QWidget *inside)
{
    for (const QWidget *w = inside; w; w = w->parentWidget())
        if (auto *sheet = qobject_cast<const BottomSheet *>(w))
            return const_cast<BottomSheet *>(sheet);
    return nullptr;
}

QList<BottomSheet *> BottomSheet::openSheets() { return openOf<BottomSheet>(); }

BottomSheet *BottomSheet::current() { return topOf<BottomSheet>(); }

QString BottomSheet::title() const { return m_title->text(); }

void BottomSheet::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

bool BottomSheet::press(const QString &text)
{
    for (auto *b : panel()->findChildren<QAbstractButton *>()) {
        // The first matching button among the panel's descendants is pressed; disabled or hidden
        // buttons are skipped.
        if (b->text() == text && b->isEnabled() && b->isVisibleTo(panel()))
            return pressButton(b);
    }
    return false;
}

int BottomSheet::sheetHeight() const { return panel()->height(); }

void BottomSheet::setSheetHeight(int height)
{
    // Clamped to the overlay's own height; a negative height gives 0.
    m_height = std::clamp(height, 0, std::max(0, this->height()));
    layoutPanel();
}

int BottomSheet::dismissThreshold() const { return height() / 4; }

void BottomSheet::dragStart(int y)
{
    m_dragging = true;
    m_dragStartY = y;
    m_dragStartHeight = sheetHeight();
}

void BottomSheet::dragMove(int y)
{
    if (!m_dragging)
        return;
    // Dragging up lowers y and grows the panel. Starting at 300 pixels from y 500, moving to y 450
    // gives 350, and moving to y 900 gives max(48, -100) = 48.
    setSheetHeight(std::max(kMinDragHeight, m_dragStartHeight + (m_dragStartY - y)));
}

void BottomSheet::dragEnd(int y)
{
    if (!m_dragging)
        return;
    dragMove(y);
    m_dragging = false;
    // With an 800-pixel overlay the threshold is 200, so a release that leaves the panel under 200
    // pixels asks to dismiss.
    if (sheetHeight() < dismissThreshold()) {
        // A sheet that may not be dismissed springs back to where the drag began.
        if (!dismiss())
            setSheetHeight(m_dragStartHeight);
    }
}

void BottomSheet::layoutPanel()
{
    // A negative m_height means no height has been chosen yet. It is chosen only once the overlay
    // has a height, since both ways of choosing scale by it.
    if (m_height < 0 && height() > 0) {
        if (m_options.initialHeight > 0) {
            // A share of the overlay's height: 0.5 of 800 pixels gives 400.
            m_height = int(height() * m_options.initialHeight);
        } else {
            const int natural = m_handle->height() + (m_title->isVisibleTo(panel()) ? m_title->sizeHint().height() : 0) +
                                m_body->sizeHint().height();
            // For example, a 36-pixel handle, a 30-pixel title and a 600-pixel body need 666, but
            // an 800-pixel overlay caps the height at 600.
            m_height = std::min(natural, int(height() * kMaxFitShare));
        }
    }
    const int w = std::min(m_options.maxWidth, width());
    const int h = std::clamp(m_height, 0, height());
    // The panel is centred horizontally, at most maxWidth wide, and anchored to the bottom edge.
    panel()->setGeometry((width() - w) / 2, height() - h, w, h);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *e)
{
    // Handle events are mapped into the sheet's coordinates, so drag positions compare with its
    // height, and are consumed.
    if (watched == m_handle) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            dragStart(m_handle->mapTo(this, me->position().toPoint()).y());
            return true;
        }
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(e);
            dragMove(m_handle->mapTo(this, me->position().toPoint()).y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            dragEnd(m_handle->mapTo(this, me->position().toPoint()).y());
            return true;
        }
        default:
            break;
        }
    }
    return Overlay::eventFilter(watched, e);
}

} // namespace zendrel
