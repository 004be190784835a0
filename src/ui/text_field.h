#pragma once

#include "ui/icons.h"

#include <QWidget>

class QAction;
class QLineEdit;

namespace zendrel {

// A labelled one-line input: the label above, an optional symbol at the start of the field and a
// hint inside it while empty. A secret field hides what is typed; with the eye button the user
// shows and hides it again (an open eye while hidden, a crossed-out one while shown).
class TextField : public QWidget {
    Q_OBJECT
public:
    // The input is named `name` (objectName and accessible name); the field itself name + "Field".
    TextField(const QString &label, const QString &name, IconName icon = IconName::None, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setHint(const QString &hint);

    void setSecret(bool withEye);
    bool isTextHidden() const;
    // The eye button; null unless the field is secret with an eye.
    QAction *visibilityAction() const { return m_eye; }

private:
    void showVisibility();

    QLineEdit *m_edit;
    QAction *m_eye = nullptr;
};

} // namespace zendrel
