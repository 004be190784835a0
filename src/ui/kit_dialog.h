#pragma once

#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/overlay.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zendrel {

struct DialogButton {
    QString text;
    ButtonStyle style = ButtonStyle::Text;
    IconName icon = IconName::None;
    // Runs when the button is pressed (and, for a closing button, allowed to close).
    std::function<void()> onPressed;
    // A button that does not close runs onPressed and leaves the dialog open ("Copiar").
    bool closes = true;
    QString objectName;
};

struct DialogIcon {
    IconName name = IconName::None;
    QColor color;
    int size = 56;
};

struct DialogOptions {
    QString title;
    QString text;
    bool selectableText = false;
    std::optional<DialogIcon> icon;
    // Any widget under the text; the dialog takes it over.
    QWidget *content = nullptr;
    QWidget *initialFocus = nullptr;
    QList<DialogButton> buttons;
    // Widgets at the start of the button row (e.g. an icon button that opens a page).
    QList<QWidget *> leadingActions;
    // When false, neither Escape nor a click outside closes the dialog: only its buttons do.
    bool dismissible = true;
    // Asked before a closing button ends the dialog, with the button's index; false keeps it open.
    std::function<bool(int)> canClose;
    // The button that Enter presses (e.g. in a one-line text field); -1 for none.
    int defaultButton = -1;
    int maxWidth = 560;
    QString objectName;
};

// A Material-style dialog inside the window, opened without blocking and awaited through
// Overlay::result() (the index of the pressed button, invalid when dismissed). Normally opened
// through DialogHost. Tests find it with DialogHost::current() and answer it with press().
class KitDialog : public Overlay {
    Q_OBJECT
public:
    KitDialog(QWidget *host, DialogOptions options);
    ~KitDialog() override;

    // Dialogs that are open (not yet answered), oldest first.
    static QList<KitDialog *> openDialogs();

    QString title() const;
    QString text() const;
    QStringList buttonTexts() const;
    QPushButton *button(const QString &text) const;
    // Presses the enabled button with this text, as a click would; false when there is none.
    bool press(const QString &text);
    QWidget *content() const { return m_content; }

protected:
    void layoutPanel() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void pressed(int index);

    DialogOptions m_options;
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_text;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_scrollBody;
    QWidget *m_footer;
    QList<QPushButton *> m_buttons;
};

} // namespace zendrel
