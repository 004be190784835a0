#pragma once

#include "platform/supabase/session_store.h"

#include <functional>

namespace zendrel {

// Keeps the session in the operating system's credential store (Windows Credential Manager,
// macOS Keychain, the Secret Service on Linux) through QtKeychain. Where none is available the
// session is kept for this run only, and that is said once through `log`; it is never written
// anywhere in the clear.
class KeychainSessionStore : public SessionStore {
public:
    KeychainSessionStore(QString service, QString key, std::function<void(const QString &)> log);

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<> save(QByteArray session) override;
    QCoro::Task<> clear() override;

    // True once the credential store failed and the session lives in memory only.
    bool usesFallback() const { return m_fallback; }

private:
    void fallBack(const QString &why);

    QString m_service;
    QString m_key;
    std::function<void(const QString &)> m_log;
    std::optional<QByteArray> m_memory;
    bool m_fallback = false;
};

} // namespace zendrel
