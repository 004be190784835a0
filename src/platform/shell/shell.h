#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace zendrel {

// What the application asks of the desktop around it: pickers, printing, sharing, clipboard,
// the browser. The application services hold the one every screen uses: the desktop one in the
// application, a scripted one in tests.
class Shell {
public:
    virtual ~Shell() = default;

    // Several images at once; empty when cancelled.
    virtual QCoro::Task<QStringList> pickImages(QWidget *parent) = 0;
    virtual QCoro::Task<std::optional<QString>> pickVideo(QWidget *parent) = 0;
    // extensions without dots, e.g. {"zip"}.
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QStringList extensions) = 0;
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget *parent) = 0;
    // Shows the print dialog for a PDF file; true when it was sent to a printer.
    virtual QCoro::Task<bool> printPdf(QWidget *parent, QString pdfPath, QString jobName) = 0;
    // Offers the file to the user (on the desktop: save it where the user chooses).
    // Returns where it went, or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> shareFile(QWidget *parent, QString filePath, QString suggestedName) = 0;
    virtual void copyToClipboard(const QString &text) = 0;
    // Opens an address in the system browser; false when nothing could open it.
    virtual bool openUrl(const QString &address) = 0;
};

} // namespace zendrel
