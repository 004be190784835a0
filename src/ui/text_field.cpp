/*
 * Builds a labelled line edit from one `name`: the edit takes that name and the wrapper takes name
 * + "Field", so tests can find both. setSecret turns on password echo and, when asked, adds a
 * trailing eye action only once. Each trigger of the eye flips the echo mode, and showVisibility
 * then sets the icon and tooltip from the new mode, so the eye shows what the next press will do.
 */
#include "ui/text_field.h"

#include "core/theme/app_theme.h"
#include "ui/form.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zendrel {

TextField::TextField(const QString &label, const QString &name, IconName icon, QWidget *parent) : QWidget(parent)
{
    setObjectName(name + QStringLiteral("Field"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(Form::fieldLabel(label, this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    m_edit->setAccessibleName(label);
    if (icon != IconName::None)
        m_edit->addAction(Icons::icon(icon, AppTheme::light().onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(m_edit);
}

QString TextField::text() const { return m_edit->text(); }

void TextField::setHint(const QString &hint) { m_edit->setPlaceholderText(hint); }

void TextField::setSecret(bool withEye)
{
    m_edit->setEchoMode(QLineEdit::Password);
    // A later call never adds a second eye, and withEye false still hides the text. The eye is
    // named after the wrapper: name "password" gives "passwordFieldEye".
    if (!withEye || m_eye)
        return;
    m_eye = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(objectName() + QStringLiteral("Eye"));
    connect(m_eye, &QAction::triggered, this, [this] {
        m_edit->setEchoMode(isTextHidden() ? QLineEdit::Normal : QLineEdit::Password);
        showVisibility();
    });
    showVisibility();
}

// Any mode other than Normal counts as hidden, so the eye treats NoEcho and PasswordEchoOnEdit as
// hidden too.
bool TextField::isTextHidden() const { return m_edit->echoMode() != QLineEdit::Normal; }

// Runs only after m_eye exists; it uses the action without checking it.
void TextField::showVisibility()
{
    const bool hidden = isTextHidden();
    m_eye->setIcon(Icons::icon(hidden ? IconName::Eye : IconName::EyeOff, AppTheme::light().onSurfaceVariant));
    m_eye->setToolTip(hidden ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
}

} // namespace zendrel
