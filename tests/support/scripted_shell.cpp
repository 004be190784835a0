/*
 * Implements the scripted shell that screen tests hand to the code under test. The queue methods
 * append (operation, answer) pairs to one deque. Each asking operation first records a Call, then
 * claims the earliest queued answer for its own operation, waits in arrive() for a later
 * event-loop turn (and for release() while held), and finally throws AppError for a Failure or
 * returns the stored value. copyToClipboard and openUrl answer at once, with no queue. Because the
 * Call is recorded before the answer is claimed, a call that finds nothing queued still shows in
 * calls().
 */
#include "support/scripted_shell.h"

#include "common/errors.h"
#include "common/timeout.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zendrel::test {

namespace {
const char *operationName(ScriptedShell::Operation op)
{
    switch (op) {
    case ScriptedShell::Operation::PickImages:
        return "pickImages";
    case ScriptedShell::Operation::PickVideo:
        return "pickVideo";
    case ScriptedShell::Operation::PickFile:
        return "pickFile";
    case ScriptedShell::Operation::PickFolder:
        return "pickFolder";
    case ScriptedShell::Operation::PrintPdf:
        return "printPdf";
    case ScriptedShell::Operation::ShareFile:
        return "shareFile";
    case ScriptedShell::Operation::CopyToClipboard:
        return "copyToClipboard";
    case ScriptedShell::Operation::OpenUrl:
        return "openUrl";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}
} // namespace

// Answers of different operations may be interleaved, because take() searches by operation. For
// example, queueFile(a), queuePrint(true) and queueFile(b) give the first pickFile a and the next
// b, while printPdf gets true whatever its place.
void ScriptedShell::queueImages(QStringList paths) { m_answers.emplace_back(Operation::PickImages, std::move(paths)); }
void ScriptedShell::queueVideo(std::optional<QString> path) { m_answers.emplace_back(Operation::PickVideo, std::move(path)); }
void ScriptedShell::queueFile(std::optional<QString> path) { m_answers.emplace_back(Operation::PickFile, std::move(path)); }
void ScriptedShell::queueFolder(std::optional<QString> path) { m_answers.emplace_back(Operation::PickFolder, std::move(path)); }
void ScriptedShell::queuePrint(bool printed) { m_answers.emplace_back(Operation::PrintPdf, printed); }
void ScriptedShell::queueShare(std::optional<QString> destination)
{
    m_answers.emplace_back(Operation::ShareFile, std::move(destination));
}
// The Failure shares the deque with ordinary answers, so it takes its turn among that operation's
// answers rather than jumping ahead of them.
void ScriptedShell::queueFailure(Operation operation, QString message)
{
    m_answers.emplace_back(operation, Failure{std::move(message)});
}

// Only sets the flag. Calls whose arrive() has not yet checked it wait for released().
void ScriptedShell::hold() { m_held = true; }

// Clearing the flag before emitting means the coroutines resumed by released() find it clear. Each
// one already waiting resumes.
void ScriptedShell::release()
{
    m_held = false;
    emit released();
}

// A linear count over every recorded call, including calls that failed for want of an answer.
int ScriptedShell::count(Operation operation) const
{
    int n = 0;
    for (const auto &c : m_calls)
        n += c.operation == operation ? 1 : 0;
    return n;
}

// Counts the answers left over for all operations together.
int ScriptedShell::unusedAnswers() const { return int(m_answers.size()); }

// The front-to-back search keeps the order of answers within each operation first in, first out,
// and erasing the pair means no answer is used twice.
ScriptedShell::Answer ScriptedShell::take(Operation operation, const char *name)
{
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        if (it->first == operation) {
            Answer a = std::move(it->second);
            m_answers.erase(it);
            return a;
        }
    }
    // The non-fatal failure names the operation in the test report. The throw then ends the
    // caller, since there is no value of the right type to return.
    ADD_FAILURE() << "ScriptedShell: " << name << " was called with no answer queued";
    throw std::logic_error(std::string("ScriptedShell: no answer queued for ") + name);
}

// Runs after the answer has been claimed, so a held call already owns its answer.
QCoro::Task<> ScriptedShell::arrive()
{
    // Never answer within the call: the screen must cope with the suspension as with a dialog.
    co_await sleepFor(std::chrono::milliseconds(0));
    // Checked after the zero-length sleep, so a hold() made right after the call, before the event
    // loop runs, still holds this answer back.
    if (m_held)
        co_await qCoro(this, &ScriptedShell::released);
}

// The answer is taken before the wait, so the queue changes at the moment of the call. std::get
// throws std::bad_variant_access when the queued alternative is not TYPE.
#define ZENDREL_SCRIPTED_ANSWER(OP, TYPE)                                                                  \
    Answer answer = take(OP, operationName(OP));                                                          \
    co_await arrive();                                                                                     \
    if (auto *failure = std::get_if<Failure>(&answer))                                                     \
        throw AppError(failure->message);                                                                  \
    co_return std::get<TYPE>(answer);

QCoro::Task<QStringList> ScriptedShell::pickImages(QWidget *parent)
{
    // hadParent records only whether a parent widget was passed, not which widget it was.
    m_calls.push_back({Operation::PickImages, {}, parent != nullptr});
    ZENDREL_SCRIPTED_ANSWER(Operation::PickImages, QStringList)
}

QCoro::Task<std::optional<QString>> ScriptedShell::pickVideo(QWidget *parent)
{
    m_calls.push_back({Operation::PickVideo, {}, parent != nullptr});
    ZENDREL_SCRIPTED_ANSWER(Operation::PickVideo, std::optional<QString>)
}

QCoro::Task<std::optional<QString>> ScriptedShell::pickFile(QWidget *parent, QStringList extensions)
{
    // For this operation the recorded arguments are the requested extensions.
    m_calls.push_back({Operation::PickFile, extensions, parent != nullptr});
    ZENDREL_SCRIPTED_ANSWER(Operation::PickFile, std::optional<QString>)
}

QCoro::Task<std::optional<QString>> ScriptedShell::pickFolder(QWidget *parent)
{
    m_calls.push_back({Operation::PickFolder, {}, parent != nullptr});
    ZENDREL_SCRIPTED_ANSWER(Operation::PickFolder, std::optional<QString>)
}

QCoro::Task<bool> ScriptedShell::printPdf(QWidget *parent, QString pdfPath, QString jobName)
{
    m_calls.push_back({Operation::PrintPdf, {pdfPath, jobName}, parent != nullptr});
    ZENDREL_SCRIPTED_ANSWER(Operation::PrintPdf, bool)
}

QCoro::Task<std::optional<QString>> ScriptedShell::shareFile(QWidget *parent, QString filePath, QString suggestedName)
{
    m_calls.push_back({Operation::ShareFile, {filePath, suggestedName}, parent != nullptr});
    ZENDREL_SCRIPTED_ANSWER(Operation::ShareFile, std::optional<QString>)
}

#undef ZENDREL_SCRIPTED_ANSWER

// Each copy overwrites the stored text, so clipboard() gives only the last one, while calls()
// keeps them all.
void ScriptedShell::copyToClipboard(const QString &text)
{
    m_calls.push_back({Operation::CopyToClipboard, {text}, false});
    m_clipboard = text;
}

// Every address is appended in call order, even when the stored result is false.
bool ScriptedShell::openUrl(const QString &address)
{
    m_calls.push_back({Operation::OpenUrl, {address}, false});
    m_openedUrls.append(address);
    return m_openUrlResult;
}

} // namespace zendrel::test
