/*
 * Implements DialogHost's coroutines on top of KitDialog. open is the single path that creates and
 * shows a dialog and turns its result into a button index. message, both confirm overloads and
 * textInput only build DialogOptions and await open. textInput builds its own content widget and
 * uses canClose to read and check the field at the moment the confirm button is pressed.
 */
#include "ui/dialog_host.h"

#include "common/errors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace zendrel {

QCoro::Task<int> DialogHost::open(QWidget *parent, DialogOptions options)
{
    // A null parent falls back to the active window; with neither, the call throws before any
    // dialog is created.
    if (!parent)
        parent = QApplication::activeWindow();
    if (!parent)
        throw InvalidArgument(QStringLiteral("No hay ventana para el diálogo"));
    auto *dialog = new KitDialog(parent, std::move(options));
    dialog->open();
    const QVariant answer = co_await dialog->result();
    // An invalid result, as a dismissal gives, becomes -1; otherwise the stored value is the
    // pressed button's index.
    co_return answer.isValid() ? answer.toInt() : -1;
}

QCoro::Task<> DialogHost::message(QWidget *parent, QString title, QString text, QString buttonText)
{
    DialogOptions o;
    o.title = std::move(title);
    o.text = std::move(text);
    o.buttons = {DialogButton{.text = std::move(buttonText)}};
    co_await open(parent, std::move(o));
}

QCoro::Task<bool> DialogHost::confirm(QWidget *parent, ConfirmOptions options)
{
    DialogOptions o;
    o.title = std::move(options.title);
    o.text = std::move(options.text);
    o.icon = options.icon;
    o.dismissible = options.dismissible;
    o.buttons = {
        DialogButton{.text = std::move(options.cancelText)},
        DialogButton{.text = std::move(options.confirmText), .style = options.confirmStyle},
    };
    const int answer = co_await open(parent, std::move(o));
    // Cancel is listed first, so index 1 is the confirming button; 0 and -1 both answer false.
    co_return answer == 1;
}

QCoro::Task<bool> DialogHost::confirm(QWidget *parent, QString title, QString text, QString confirmText,
                                      QString cancelText)
{
    ConfirmOptions o;
    o.title = std::move(title);
    o.text = std::move(text);
    o.confirmText = std::move(confirmText);
    o.cancelText = std::move(cancelText);
    co_return co_await confirm(parent, std::move(o));
}

QCoro::Task<std::optional<QString>> DialogHost::textInput(QWidget *parent, TextInputOptions options)
{
    // The content widget has no parent until it is handed to the dialog as o.content.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!options.label.isEmpty()) {
        auto *label = new QLabel(options.label, content);
        label->setProperty("role", QStringLiteral("caption"));
        column->addWidget(label);
    }
    std::function<QString()> read;
    QWidget *field = nullptr;
    // More than one line selects a multi-line editor sized between minLines (at least 1) and
    // maxLines rows plus 16 px. For example, 20 px line spacing with minLines 2 and maxLines 5
    // gives heights from 56 to 116 px.
    if (options.maxLines > 1) {
        auto *edit = new QPlainTextEdit(content);
        edit->setPlaceholderText(options.hint);
        edit->setPlainText(options.initialText);
        edit->setTabChangesFocus(true);
        const int line = QFontMetrics(edit->font()).lineSpacing();
        const int frame = 2 * 8;
        edit->setMinimumHeight(std::max(1, options.minLines) * line + frame);
        edit->setMaximumHeight(options.maxLines * line + frame);
        // read captures the editor that was made, so canClose can read either kind of field
        // without knowing its type.
        read = [edit] { return edit->toPlainText(); };
        field = edit;
    } else {
        auto *edit = new QLineEdit(content);
        edit->setPlaceholderText(options.hint);
        edit->setText(options.initialText);
        if (options.password)
            edit->setEchoMode(QLineEdit::Password);
        read = [edit] { return edit->text(); };
        field = edit;
    }
    field->setObjectName(QStringLiteral("dialogInput"));
    column->addWidget(field);

    // The text is taken when the button is pressed, while the field surely exists.
    auto typed = std::make_shared<QString>();
    const bool requireText = options.requireText;

    DialogOptions o;
    o.title = std::move(options.title);
    o.text = std::move(options.text);
    o.content = content;
    o.initialFocus = field;
    o.dismissible = options.dismissible;
    if (options.maxLines <= 1)
        o.defaultButton = 1;
    o.leadingActions = options.leadingActions;
    o.buttons = {
        DialogButton{.text = std::move(options.cancelText)},
        DialogButton{.text = std::move(options.confirmText), .style = ButtonStyle::Filled},
    };
    // With requireText, a blank or whitespace-only text keeps the dialog open and the saved text
    // is trimmed. Without it, the text is kept exactly as typed, even when empty.
    o.canClose = [read, typed, requireText](int index) {
        if (index != 1)
            return true;
        QString text = read();
        if (requireText) {
            text = text.trimmed();
            if (text.isEmpty())
                return false;
        }
        *typed = text;
        return true;
    };
    const int answer = co_await open(parent, std::move(o));
    // Cancel and dismissal give nothing, so an empty confirmed text is told apart from a
    // cancellation.
    if (answer != 1)
        co_return std::nullopt;
    co_return *typed;
}

KitDialog *DialogHost::current()
{
    // The last entry of KitDialog::openDialogs is taken as the top dialog; an empty list gives
    // null.
    const auto dialogs = KitDialog::openDialogs();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

} // namespace zendrel
