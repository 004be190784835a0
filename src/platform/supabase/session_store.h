#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zendrel {

// Where the client keeps its serialised session between runs. Implementations hold secrets:
// they never write them to preferences, logs or backups.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<> save(QByteArray session) = 0;
    virtual QCoro::Task<> clear() = 0;
};

// Keeps the session in memory only: the fallback when no credential store exists, and a store
// that tests share between two client objects to stand for a restart.
class MemorySessionStore : public SessionStore {
public:
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<> save(QByteArray session) override;
    QCoro::Task<> clear() override;

    const std::optional<QByteArray> &value() const { return m_value; }

private:
    std::optional<QByteArray> m_value;
};

} // namespace zendrel
