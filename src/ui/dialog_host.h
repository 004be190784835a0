#pragma once

#include "ui/kit_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zendrel {

struct ConfirmOptions {
    QString title;
    QString text;
    QString confirmText;
    QString cancelText = QStringLiteral("Cancelar");
    ButtonStyle confirmStyle = ButtonStyle::Filled;
    std::optional<DialogIcon> icon;
    bool dismissible = true;
};

struct TextInputOptions {
    QString title;
    QString text;
    QString label;
    QString hint;
    QString initialText;
    // More than one line gives a multi-line field that grows from minLines to maxLines.
    int minLines = 1;
    int maxLines = 1;
    QString confirmText = QStringLiteral("Aceptar");
    QString cancelText = QStringLiteral("Cancelar");
    // The confirming button does nothing while the text is blank; the answer is then trimmed.
    bool requireText = false;
    bool password = false;
    bool dismissible = true;
    QList<QWidget *> leadingActions;
};

// Non-blocking dialogs that a coroutine awaits. Each opens inside the window of `parent` (over
// the page that asks) and completes when it is answered; a dialog whose page is popped completes
// as dismissed. After the co_await, check the page guard before touching the screen.
class DialogHost {
public:
    // The index of the pressed button, or -1 when dismissed (Escape, click outside, page gone).
    static QCoro::Task<int> open(QWidget *parent, DialogOptions options);

    // One button ("Aceptar" unless given) that closes it.
    static QCoro::Task<> message(QWidget *parent, QString title, QString text,
                                 QString buttonText = QStringLiteral("Aceptar"));

    // True only for the confirming button; the cancel button ("Cancelar") and dismissal answer no.
    static QCoro::Task<bool> confirm(QWidget *parent, ConfirmOptions options);
    static QCoro::Task<bool> confirm(QWidget *parent, QString title, QString text, QString confirmText,
                                     QString cancelText = QStringLiteral("Cancelar"));

    // The typed text, or nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> textInput(QWidget *parent, TextInputOptions options);

    // For tests: the dialog on top (the last opened one that is visible), or null.
    static KitDialog *current();
    static QList<KitDialog *> openDialogs() { return KitDialog::openDialogs(); }
};

} // namespace zendrel
