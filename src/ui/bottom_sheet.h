#pragma once

#include "ui/icons.h"
#include "ui/overlay.h"

#include <QList>
#include <QVariant>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace zendrel {

struct BottomSheetOptions {
    QString title;
    // Starting height as a share of the window's height; 0 fits the content (at most 75 %).
    double initialHeight = 0.75;
    bool dismissible = true;
    int maxWidth = 720;
    QString objectName;
    // Content that scrolls itself (a list) fills the sheet down to its bottom edge; other content
    // sits in a scrolling area with a margin below it.
    bool contentScrolls = false;
};

struct SheetChoice {
    IconName icon = IconName::None;
    QString text;
    QString objectName;
};

// A modal sheet that rises from the bottom of the window, starting at 75 % of its height. The
// handle at its top drags it taller or shorter; dragged low enough, a dismissible sheet closes.
// The content ends it with finish(value) (BottomSheet::of(widget) finds the sheet from inside).
class BottomSheet : public Overlay {
    Q_OBJECT
public:
    BottomSheet(QWidget *host, QWidget *content, BottomSheetOptions options = {});
    ~BottomSheet() override;

    // Opens a sheet with the content and completes with the value it finished with (invalid when
    // dismissed).
    static QCoro::Task<QVariant> open(QWidget *parent, QWidget *content, BottomSheetOptions options = {});
    // A list of choices; the index of the chosen one, or nothing when the sheet was closed.
    static QCoro::Task<std::optional<int>> choose(QWidget *parent, QString title, QList<SheetChoice> choices);

    static BottomSheet *of(const QWidget *inside);
    // For tests: the sheets that are open, oldest first, and the top one.
    static QList<BottomSheet *> openSheets();
    static BottomSheet *current();

    QString title() const;
    // A heading that follows the content (a count that changes while the sheet is open).
    void setTitle(const QString &title);
    QWidget *content() const { return m_content; }
    // Clicks the enabled button with this text inside the sheet, as a user would.
    bool press(const QString &text);

    int sheetHeight() const;
    void setSheetHeight(int height);
    // The lowest height a drag can leave; below it a dismissible sheet closes on release.
    int dismissThreshold() const;

    // Drag of the handle, in the overlay's coordinates (also what tests drive).
    void dragStart(int y);
    void dragMove(int y);
    void dragEnd(int y);

protected:
    void layoutPanel() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    BottomSheetOptions m_options;
    QWidget *m_handle;
    QLabel *m_title;
    QWidget *m_content;
    QWidget *m_body;
    int m_height = -1;
    int m_dragStartY = 0;
    int m_dragStartHeight = 0;
    bool m_dragging = false;
};

} // namespace zendrel
