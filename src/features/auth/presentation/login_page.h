#pragma once

#include "ui/centered_page.h"

#include <QCoro/QCoroTask>

#include <memory>

class QLabel;
class QPushButton;

namespace zendrel {

class AuthService;
class TextField;
struct AppServices;

// The sign-in screen, shown whenever there is no backend session. It never navigates: the access
// gate moves on when the client reports the new session.
class LoginPage : public CenteredPage {
    Q_OBJECT
public:
    explicit LoginPage(AppServices &services, QWidget *parent = nullptr);

    bool isSubmitting() const { return m_submitting; }
    QString errorText() const;

    // What "ENTRAR" and Enter in the password field do.
    QCoro::Task<> submit();

private:
    void showState();

    std::shared_ptr<AuthService> m_auth;
    TextField *m_login;
    TextField *m_password;
    QLabel *m_error;
    QPushButton *m_button;
    bool m_submitting = false;
    QString m_errorText;
};

} // namespace zendrel
