#pragma once

#include "platform/shell/shell.h"

namespace zendrel {

// The desktop behind Shell: Qt's file dialogs (opened without blocking), the print dialog with the
// pages of a PDF, a save-as dialog in the place of the mobile share sheet, the clipboard and the
// system browser.
class QtShell : public Shell {
public:
    QCoro::Task<QStringList> pickImages(QWidget *parent) override;
    QCoro::Task<std::optional<QString>> pickVideo(QWidget *parent) override;
    QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *parent) override;
    QCoro::Task<bool> printPdf(QWidget *parent, QString pdfPath, QString jobName) override;
    QCoro::Task<std::optional<QString>> shareFile(QWidget *parent, QString filePath, QString suggestedName) override;
    void copyToClipboard(const QString &text) override;
    bool openUrl(const QString &address) override;

    // Only web addresses go to the browser: an address from the backend must not open a local
    // file or start another program through a custom scheme.
    static bool isWebAddress(const QString &address);
};

} // namespace zendrel
