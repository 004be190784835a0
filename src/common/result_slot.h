#pragma once

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>

namespace zendrel {

// Where a dialog, sheet or page leaves its outcome for the coroutine that awaits it. The value is
// handed over on a later turn of the event loop, never from inside the click or the destructor
// that produced it, so the awaiting code never runs in the middle of a widget's teardown. Only
// the first delivery counts.
class ResultSlot : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<ResultSlot> create();

    void deliver(QVariant value);
    bool isDelivered() const { return m_delivered; }
    bool isReady() const { return m_ready; }
    const QVariant &value() const { return m_value; }

    // Completes with the delivered value (an invalid QVariant for "closed without an answer").
    static QCoro::Task<QVariant> wait(std::shared_ptr<ResultSlot> slot);

signals:
    void ready();

private:
    ResultSlot() = default;
    bool m_delivered = false;
    bool m_ready = false;
    QVariant m_value;
};

} // namespace zendrel
