/*
 * Tests the desktop shell against real Qt widgets: the filter that decides which addresses may
 * reach the browser, the clipboard, and three file dialogs. Each dialog test starts a QCoro
 * coroutine that awaits a QtShell call, finds the dialog that call opened among the top-level
 * widgets, and drives it by selecting a file and accepting, or by rejecting. It then waits for a
 * flag the coroutine sets once its co_await returns. The coroutine writes its result through
 * pointers into the test's locals, so those locals must outlive that wait.
 */
#include "platform/desktop/qt_shell.h"

#include "support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// Polls through waitUntil until some visible top-level widget is a QFileDialog; returns null if
// none had appeared by the time waitUntil returned.
QFileDialog *openFileDialog()
{
    QFileDialog *found = nullptr;
    // Every pass rescans the whole widget list, so when several dialogs are visible the last one
    // listed is kept.
    waitUntil([&] {
        for (auto *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

TEST(QtShell, OnlyWebAddressesGoToTheBrowser)
{
    // Each case pairs an address with whether isWebAddress must accept it: surrounding blanks and
    // an upper-case scheme pass, while file, javascript and custom schemes, a scheme with no host,
    // a bare file name and the empty text are refused.
    const std::pair<const char *, bool> cases[] = {
        {"https://example.com/zendrel/1.3.6/setup.exe", true},
        {"http://example.com/descarga", true},
        {"  https://example.com/x  ", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"javascript:alert(1)", false},
        {"ms-settings:privacy", false},
        {"https://", false},
        {"setup.exe", false},
        {"", false},
    };
    for (const auto &[address, allowed] : cases)
        EXPECT_EQ(QtShell::isWebAddress(QString::fromUtf8(address)), allowed) << address;
    // openUrl is checked as well as the bare predicate: it must return false for a file address.
    QtShell shell;
    EXPECT_FALSE(shell.openUrl(QStringLiteral("file:///etc/passwd")));
}

TEST(QtShell, CopiesTextToTheClipboard)
{
    QtShell shell;
    shell.copyToClipboard(QStringLiteral("x7Kp2mQ9"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x7Kp2mQ9"));
}

TEST(QtShell, SharingSavesACopyWhereTheUserChooses)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("informe.xlsx"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("contenido del libro");
    f.close();
    const QString target = dir.filePath(QStringLiteral("copia/Informe Zendrel.xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("copia")));

    QtShell shell;
    std::optional<QString> saved;
    bool done = false;
    // The lambda captures nothing: its temporary object is gone once run() first suspends, so the
    // state reaches the coroutine as parameters, which live in the coroutine frame.
    auto run = [](QtShell *s, QString from, std::optional<QString> *out, bool *flag) -> QCoro::Task<> {
        *out = co_await s->shareFile(nullptr, from, QStringLiteral("Informe Zendrel.xlsx"));
        *flag = true;
    };
    // The task is not awaited; the test sees its end only through done.
    run(&shell, source, &saved, &done);

    QFileDialog *dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr) << "a save-as dialog is open";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // target lies in the copia subfolder made above, so the copy cannot land on the source file.
    dialog->selectFile(target);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, target);
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("contenido del libro"));
    // Sharing copies rather than moves, so source must still exist.
    EXPECT_TRUE(QFile::exists(source)) << "the original stays";
}

TEST(QtShell, APickedFileWithAnotherExtensionIsRefused)
{
    QTemporaryDir dir;
    const QString wrong = dir.filePath(QStringLiteral("copia.txt"));
    QFile f(wrong);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QtShell shell;
    // Starts as "unset" so that a nullopt afterwards proves the coroutine assigned it.
    std::optional<QString> picked{QString::fromLatin1("unset")};
    bool done = false;
    auto run = [](QtShell *s, QStringList extensions, std::optional<QString> *out, bool *flag) -> QCoro::Task<> {
        *out = co_await s->pickFile(nullptr, std::move(extensions));
        *flag = true;
    };
    run(&shell, QStringList{QStringLiteral("zip"), QStringLiteral("json")}, &picked, &done);
    QFileDialog *dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // Widening the filter to "*" lets the dialog accept the .txt file, so the refusal has to come
    // from pickFile's own extension check.
    dialog->setNameFilter(QStringLiteral("*"));
    dialog->selectFile(wrong);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(picked, std::nullopt);
}

TEST(QtShell, CancellingAPickerGivesNothing)
{
    QtShell shell;
    // Starts non-empty so that an empty list afterwards proves the coroutine assigned it.
    QStringList picked{QStringLiteral("unset")};
    bool done = false;
    auto run = [](QtShell *s, QStringList *out, bool *flag) -> QCoro::Task<> {
        *out = co_await s->pickImages(nullptr);
        *flag = true;
    };
    run(&shell, &picked, &done);
    QFileDialog *dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(picked.isEmpty());
}

} // namespace
