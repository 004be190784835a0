/*
 * Implements the desktop Shell on Qt widgets. Every picker goes through runFileDialog, which opens
 * a QFileDialog with open() and suspends the coroutine on a ResultSlot until the dialog finishes
 * or is destroyed; printPdf waits on a QPrintDialog the same way. The blocking work of painting
 * PDF pages and copying files runs on QtConcurrent worker threads through the plain functions of
 * the anonymous namespace. Failures reach the caller as StorageError. Addresses are opened only
 * when isWebAddress accepts them.
 */
#include "platform/desktop/qt_shell.h"

#include "common/errors.h"
#include "common/result_slot.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <memory>

namespace zendrel {

namespace {

// Dialogs are parented to the top-level window; with no parent the active window is used, which
// can be null when none is active.
QWidget *windowOf(QWidget *parent)
{
    if (parent)
        return parent->window();
    return QApplication::activeWindow();
}

// The defaults describe an open dialog for one existing file.
struct FileDialogRequest {
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QString title;
    QString directory;
    QStringList filters;
    QString suggestedName;
};

// Opens the dialog with open() and waits for it; the selected paths, empty when cancelled.
QCoro::Task<QStringList> runFileDialog(QWidget *parent, FileDialogRequest request)
{
    // Held in a QPointer so that, after the wait, the code can tell whether the dialog was already
    // destroyed before calling deleteLater on it.
    QPointer<QFileDialog> dialog = new QFileDialog(windowOf(parent), request.title, request.directory);
    dialog->setFileMode(request.mode);
    dialog->setAcceptMode(request.accept);
    if (request.mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!request.filters.isEmpty())
        dialog->setNameFilters(request.filters);
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);

    auto slot = ResultSlot::create();
    auto *s = slot.get();
    // The lambdas capture the raw pointer. A connection is removed when its sender is destroyed,
    // so raw is only used while the dialog exists.
    QFileDialog *raw = dialog;
    QObject::connect(raw, &QDialog::finished, s, [s, raw](int result) {
        // An accepted dialog yields the selected paths; a rejected one yields an empty QVariant,
        // which toStringList turns into an empty list.
        s->deliver(result == QDialog::Accepted ? QVariant(raw->selectedFiles()) : QVariant());
    });
    // Lets the wait also end when the dialog is destroyed without finishing, for example together
    // with its parent window.
    QObject::connect(raw, &QObject::destroyed, s, [s] { s->deliver(QVariant()); });
    dialog->open();
    const QVariant answer = co_await ResultSlot::wait(std::move(slot));
    // The dialog is not deleted when it closes, so it is released here unless it is already gone.
    if (dialog)
        dialog->deleteLater();
    co_return answer.toStringList();
}

QString picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// nullopt when the dialog was cancelled or nothing was selected.
std::optional<QString> first(const QStringList &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    return paths.first();
}

// Lambdas that capture coroutine parameters inside a co_await expression are miscompiled by
// GCC 12 (the capture is destroyed twice): work handed to other threads goes to plain functions.

// Paints each page of the document on the printer; runs on a worker thread (QPainter may draw on
// a QPrinter there), so long documents do not freeze the window.
bool paintPdf(const std::shared_ptr<QPrinter> &printer, const QString &path, int fromPage, int toPage)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return false;
    const int count = document.pageCount();
    // The printer's page numbers count from 1, and 0 means no range was chosen; here they become
    // indices from 0. From 2 to 5 in a three-page document prints indices 1 to 2, and 0 to 0
    // prints every page.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, count) - 1 : count - 1;
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    // 300 dots per inch are plenty for tables of text and keep each page's image small.
    constexpr double kDpi = 300.0;
    for (int page = first; page <= last; ++page) {
        // A new page comes only between pages, so the output does not start with a blank sheet.
        if (page != first)
            printer->newPage();
        const QSizeF points = document.pagePointSize(page);
        const QRect area = painter.viewport();
        // Points are 1/72 inch. An A4 page of 595 × 842 points renders at 2479 × 3508 pixels.
        const QSize pixels(int(points.width() / 72.0 * kDpi), int(points.height() / 72.0 * kDpi));
        const QImage image = document.render(page, pixels);
        // The image is fitted into the printable viewport keeping its proportions, centred across
        // and placed against the top.
        QSizeF target = QSizeF(pixels).scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
        const QRectF where(area.x() + (area.width() - target.width()) / 2, area.y(), target.width(), target.height());
        painter.drawImage(where, image);
    }
    painter.end();
    return true;
}

// Copies source over destination (the save dialog has already asked about replacing it); the
// error text, empty on success. A plain function: see the note on lambdas in coroutines.
QString copyReplacing(const QString &source, const QString &destination)
{
    // When both names resolve to the same existing file, removing the destination would delete the
    // source, so the file is left as it is.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return {};
    // QFile::copy does not overwrite, so an existing destination has to be removed first.
    if (QFileInfo::exists(destination) && !QFile::remove(destination))
        return QStringLiteral("no se pudo reemplazar %1").arg(QDir::toNativeSeparators(destination));
    QFile file(source);
    if (!file.copy(destination))
        return file.errorString();
    return {};
}

} // namespace

QCoro::Task<QStringList> QtShell::pickImages(QWidget *parent)
{
    FileDialogRequest r;
    r.mode = QFileDialog::ExistingFiles;
    r.title = QStringLiteral("Seleccionar fotos");
    r.directory = picturesFolder();
    r.filters = {QStringLiteral("Imágenes (*.jpg *.jpeg *.png *.heic *.heif *.webp *.bmp *.gif)")};
    // Several photos can be picked; the dialog starts in the pictures folder.
    co_return co_await runFileDialog(parent, std::move(r));
}

QCoro::Task<std::optional<QString>> QtShell::pickVideo(QWidget *parent)
{
    FileDialogRequest r;
    r.title = QStringLiteral("Seleccionar vídeo");
    r.directory = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    r.filters = {QStringLiteral("Vídeos (*.mp4 *.mov *.m4v *.avi *.mkv *.3gp *.webm)")};
    co_return first(co_await runFileDialog(parent, std::move(r)));
}

QCoro::Task<std::optional<QString>> QtShell::pickFile(QWidget *parent, QStringList extensions)
{
    // The extensions come without the dot. An empty list sets no filter and skips the check below.
    QStringList patterns;
    for (const auto &ext : extensions)
        patterns.append(QStringLiteral("*.") + ext);
    FileDialogRequest r;
    r.title = QStringLiteral("Seleccionar archivo");
    r.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!patterns.isEmpty())
        r.filters = {QStringLiteral("Archivos (%1)").arg(patterns.join(QLatin1Char(' ')))};
    const auto picked = first(co_await runFileDialog(parent, std::move(r)));
    // The dialog's filter can be bypassed by typing a name; the extension is checked again here.
    if (picked && !extensions.isEmpty()) {
        // The suffix is the text after the last dot, so "a.tar.gz" gives "gz"; the comparison
        // ignores case, so "PDF" matches "pdf".
        const QString suffix = QFileInfo(*picked).suffix();
        bool allowed = false;
        for (const auto &ext : extensions)
            allowed = allowed || suffix.compare(ext, Qt::CaseInsensitive) == 0;
        if (!allowed)
            co_return std::nullopt;
    }
    co_return picked;
}

QCoro::Task<std::optional<QString>> QtShell::pickFolder(QWidget *parent)
{
    FileDialogRequest r;
    // Directory mode also makes runFileDialog show folders only.
    r.mode = QFileDialog::Directory;
    r.title = QStringLiteral("Seleccionar carpeta");
    r.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    co_return first(co_await runFileDialog(parent, std::move(r)));
}

QCoro::Task<bool> QtShell::printPdf(QWidget *parent, QString pdfPath, QString jobName)
{
    int pageCount = 0;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    {
        // The document is opened here, before any dialog, for its page count (the dialog's range)
        // and its first page's shape (the orientation). It throws when the document cannot be
        // loaded or has no pages. Square pages count as landscape.
        QPdfDocument probe;
        if (probe.load(pdfPath) != QPdfDocument::Error::None || probe.pageCount() == 0)
            throw StorageError(QStringLiteral("No se pudo abrir el documento PDF"));
        pageCount = probe.pageCount();
        const QSizeF size = probe.pagePointSize(0);
        orientation = size.width() >= size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
    // Shared so that the copy handed to the worker thread keeps the printer alive while it paints.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageOrientation(orientation);
    // A range of 0 to 0 means no pages were chosen, which paintPdf reads as the whole document
    // unless the user sets a range.
    printer->setFromTo(0, 0);

    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), windowOf(parent));
    dialog->setMinMax(1, pageCount);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    auto slot = ResultSlot::create();
    auto *s = slot.get();
    QObject::connect(dialog.data(), &QDialog::finished, s, [s](int result) { s->deliver(result == QDialog::Accepted); });
    QObject::connect(dialog.data(), &QObject::destroyed, s, [s] { s->deliver(false); });
    dialog->open();
    const bool accepted = (co_await ResultSlot::wait(std::move(slot))).toBool();
    if (dialog)
        dialog->deleteLater();
    if (!accepted)
        co_return false;
    // Read after the dialog closes, because the dialog writes the chosen range into the printer.
    const int from = printer->fromPage();
    const int to = printer->toPage();
    // The document is loaded again on the worker thread, and the coroutine resumes when painting
    // ends.
    const bool printed = co_await QtConcurrent::run(paintPdf, printer, pdfPath, from, to);
    if (!printed)
        throw StorageError(QStringLiteral("No se pudo imprimir el documento"));
    co_return true;
}

QCoro::Task<std::optional<QString>> QtShell::shareFile(QWidget *parent, QString filePath, QString suggestedName)
{
    if (!QFileInfo::exists(filePath))
        throw StorageError(QStringLiteral("No existe el archivo %1").arg(QDir::toNativeSeparators(filePath)));
    // Without a suggested name the source's own file name is offered.
    const QString name = suggestedName.isEmpty() ? QFileInfo(filePath).fileName() : suggestedName;
    const QString suffix = QFileInfo(name).suffix();
    FileDialogRequest r;
    r.accept = QFileDialog::AcceptSave;
    r.mode = QFileDialog::AnyFile;
    r.title = QStringLiteral("Guardar archivo");
    r.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The filter keeps the extension visible, for example "*.pdf" for "informe.pdf".
    if (!suffix.isEmpty())
        r.filters = {QStringLiteral("*.") + suffix};
    r.suggestedName = QDir(r.directory).filePath(name);
    const auto target = first(co_await runFileDialog(parent, std::move(r)));
    if (!target)
        co_return std::nullopt;
    // The copy runs on a worker thread; a non-empty text means it failed. On success the chosen
    // path is returned.
    const QString error = co_await QtConcurrent::run(copyReplacing, filePath, *target);
    if (!error.isEmpty())
        throw StorageError(QStringLiteral("No se pudo guardar el archivo: %1").arg(error));
    co_return *target;
}

void QtShell::copyToClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }

bool QtShell::isWebAddress(const QString &address)
{
    // StrictMode rejects malformed addresses instead of correcting them. Requiring a host rules
    // out forms such as "https:foo", and the scheme is compared in lower case.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool QtShell::openUrl(const QString &address)
{
    if (!isWebAddress(address))
        return false;
    // The address is trimmed and parsed exactly as in the check, so the address that opens is the
    // one that was accepted.
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

} // namespace zendrel
