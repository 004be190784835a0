#pragma once

#include "platform/shell/shell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <variant>

namespace zendrel::test {

// A Shell for screen tests: every call is recorded, and every answer comes from what the test
// queued beforehand, one per call, in order. A call with nothing queued fails the test (and
// raises), so a screen cannot silently reach the desktop. Answers arrive on a later turn of the
// event loop, as a real dialog's would; hold() keeps the next answers back until release().
class ScriptedShell : public QObject, public Shell {
    Q_OBJECT
public:
    enum class Operation { PickImages, PickVideo, PickFile, PickFolder, PrintPdf, ShareFile, CopyToClipboard, OpenUrl };

    struct Call {
        Operation operation;
        QStringList arguments; // e.g. {pdfPath, jobName}, {filePath, suggestedName}, extensions
        bool hadParent = false;
    };

    // Queue the answers of the asking operations.
    void queueImages(QStringList paths);          // {} means cancelled
    void queueVideo(std::optional<QString> path);
    void queueFile(std::optional<QString> path);
    void queueFolder(std::optional<QString> path);
    void queuePrint(bool printed);
    void queueShare(std::optional<QString> destination);
    // The next call of this operation fails with an AppError carrying the message.
    void queueFailure(Operation operation, QString message);
    // What openUrl answers (true unless set).
    void setOpenUrlResult(bool opened) { m_openUrlResult = opened; }

    void hold();
    void release();

    const std::vector<Call> &calls() const { return m_calls; }
    int count(Operation operation) const;
    QString clipboard() const { return m_clipboard; }
    QStringList openedUrls() const { return m_openedUrls; }
    // Answers queued but never asked for.
    int unusedAnswers() const;

    QCoro::Task<QStringList> pickImages(QWidget *parent) override;
    QCoro::Task<std::optional<QString>> pickVideo(QWidget *parent) override;
    QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *parent) override;
    QCoro::Task<bool> printPdf(QWidget *parent, QString pdfPath, QString jobName) override;
    QCoro::Task<std::optional<QString>> shareFile(QWidget *parent, QString filePath, QString suggestedName) override;
    void copyToClipboard(const QString &text) override;
    bool openUrl(const QString &address) override;

signals:
    void released();

private:
    struct Failure {
        QString message;
    };
    using Answer = std::variant<QStringList, std::optional<QString>, bool, Failure>;

    Answer take(Operation operation, const char *name);
    QCoro::Task<> arrive();

    std::deque<std::pair<Operation, Answer>> m_answers;
    std::vector<Call> m_calls;
    QString m_clipboard;
    QStringList m_openedUrls;
    bool m_openUrlResult = true;
    bool m_held = false;
};

} // namespace zendrel::test
