#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace zendrel {

// The kit's icon set, drawn as strokes on a 24-unit grid so they stay sharp at any size and in
// any colour. One consistent outline style for every screen.
enum class IconName {
    None,
    Back,
    Close,
    Add,
    Remove,
    Check,
    CheckCircle,
    Calendar,
    Sync,
    Office,
    Ruler,
    Chart,
    History,
    People,
    Person,
    Logout,
    Login,
    Tune,
    Download,
    Upload,
    Delete,
    Warning,
    Error,
    Info,
    Image,
    PhotoLibrary,
    Video,
    Attachment,
    Search,
    Lock,
    Eye,
    EyeOff,
    Badge,
    Print,
    Table,
    Share,
    Copy,
    ZoomIn,
    ZoomOut,
    ExpandMore,
    ExpandLess,
    ChevronRight,
    ChevronLeft,
    Edit,
    Folder,
    File,
    Cloud,
    CloudOff,
    Key,
    Helmet,
    BrokenImage,
    MoreVert,
    Save,
    Send,
    PersonLock,
    SystemUpdate,
    Undo,
};

class Icons {
public:
    // disabled: the colour used when the widget is disabled; by default the theme's disabled content.
    static QIcon icon(IconName name, const QColor &color, const QColor &disabled = {});
    static QPixmap pixmap(IconName name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    // Paints the icon into rect (any size; the 24-unit grid is scaled to fit).
    static void paint(QPainter &painter, const QRectF &rect, IconName name, const QColor &color);
};

} // namespace zendrel
