#include "platform/supabase/session_store.h"

namespace zendrel {

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load()
{
    co_return std::optional<QByteArray>(m_value);  // a copy: QCoro 0.8 moves from lvalues
}

QCoro::Task<> MemorySessionStore::save(QByteArray session)
{
    m_value = std::move(session);
    co_return;
}

QCoro::Task<> MemorySessionStore::clear()
{
    m_value.reset();
    co_return;
}

} // namespace zendrel
