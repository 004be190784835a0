#include "features/reports/data/store_worker.h"

namespace zendrel {

StoreWorker::StoreWorker()
{
    // One thread, kept for the life of the process: jobs never overlap and the connection always
    // sees the same thread.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    m_pool.setObjectName(QStringLiteral("zendrel-store"));
}

StoreWorker::~StoreWorker() { m_pool.waitForDone(); }

} // namespace zendrel
