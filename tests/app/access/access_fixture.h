#pragma once

// The application's services over the local stack, as the composition root builds them, and the
// access gate at the root of an offscreen window.

#include "app/app_services_factory.h"
#include "app/auth_gate.h"
#include "core/auth/auth_service.h"
#include "core/auth/profile_cache.h"
#include "features/auth/presentation/login_page.h"
#include "features/reports/presentation/full_report_page.h"
#include "platform/supabase/supabase_client.h"
#include "support/stack_screen_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zendrel::test {

using namespace std::chrono_literals;

class AccessTest : public StackScreenTest {
protected:
    // Shortened so that a failing case does not wait as long as a crew would.
    static AuthLimits testLimits()
    {
        AuthLimits limits;
        limits.signIn = 8s;
        limits.profileQuery = 4s;
        limits.profileLoad = 6s;
        limits.gate = 7s;
        return limits;
    }

    // The application's services over the local stack, as the composition root builds them,
    // and the gate at the root of the window.
    void startGate(AuthLimits limits = testLimits())
    {
        const auto built = buildAppServices(shell, BackendSettings{stack.url, stack.publishableKey, stack.caFile,
                                                                   std::make_shared<MemorySessionStore>(),
                                                                   QStringLiteral("zendrel.test"), limits});
        services.backend = built->backend;
        services.profileCache = built->profileCache;
        services.auth = built->auth;
        services.reportSync = built->reportSync;
        services.sync = built->sync;
        services.productivityRules = built->productivityRules;
        services.updates = built->updates;
        await(initialiseBackend(services));
        gate = new AuthGate(services, navigator, true);
        gate->start();
    }

    bool reaches(AuthGate::View view, std::chrono::milliseconds limit = 15s)
    {
        return waitUntil([&] { return gate->view() == view; }, limit);
    }

    template<typename P>
    P *shown()
    {
        settle();
        return qobject_cast<P *>(navigator->rootPage());
    }

    void fill(const char *field, const QString &text)
    {
        auto *edit = navigator->rootPage()->findChild<QLineEdit *>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
    }

    QPushButton *button(const char *name) { return navigator->rootPage()->findChild<QPushButton *>(QString::fromLatin1(name)); }

    void signInThroughTheScreen(const TestUser &user)
    {
        ASSERT_NE(shown<LoginPage>(), nullptr);
        fill("login", user.email);
        fill("password", user.password);
        click(button("signIn"));
    }

    // The message a failed sign-in leaves on the screen.
    QString signInMessage(const QString &login, const QString &password)
    {
        auto *page = shown<LoginPage>();
        if (!page)
            return QStringLiteral("(no sign-in screen)");
        fill("login", login);
        fill("password", password);
        click(button("signIn"));
        waitUntil([&] { return !page->isSubmitting(); }, 15s);
        return page->errorText();
    }

    AuthGate *gate = nullptr;
};

} // namespace zendrel::test
