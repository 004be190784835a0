#pragma once

#include "ui/centered_page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace zendrel {

class SupabaseClient;
class TextField;
struct AppServices;

// The first-login password screen: the office hands out a temporary password that serves only for
// the first access. After a successful change `changed` runs, so that the access gate loads the
// profile again and, with the flag cleared, lets the user in.
class ChangePasswordPage : public CenteredPage {
    Q_OBJECT
public:
    ChangePasswordPage(AppServices &services, std::function<void()> changed, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_errorText; }

    // What "GUARDAR Y ENTRAR" does.
    QCoro::Task<> save();

private:
    void showState();

    std::shared_ptr<SupabaseClient> m_client;
    std::function<void()> m_changed;
    TextField *m_password;
    TextField *m_repeat;
    QLabel *m_error;
    QPushButton *m_button;
    bool m_saving = false;
    QString m_errorText;
};

} // namespace zendrel
