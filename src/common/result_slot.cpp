#include "common/result_slot.h"

#include <QCoro/QCoroSignal>

namespace zendrel {

std::shared_ptr<ResultSlot> ResultSlot::create()
{
    return std::shared_ptr<ResultSlot>(new ResultSlot);
}

void ResultSlot::deliver(QVariant value)
{
    if (m_delivered)
        return;
    m_delivered = true;
    m_value = std::move(value);
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_ready = true;
            emit ready();
        },
        Qt::QueuedConnection);
}

QCoro::Task<QVariant> ResultSlot::wait(std::shared_ptr<ResultSlot> slot)
{
    if (!slot->m_ready)
        co_await qCoro(slot.get(), &ResultSlot::ready);
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the slot.
    QVariant value = slot->m_value;
    co_return value;
}

} // namespace zendrel
