#pragma once

#include <QObject>

namespace zendrel {

// A signal to await that outlives the object whose state it reports: QCoro 0.8 never resumes a
// coroutine awaiting a signal of an object destroyed meanwhile, not even at its time limit, so
// waiters hold one of these through a shared pointer instead.
class ChangeNotifier : public QObject {
    Q_OBJECT
signals:
    void changed();
};

} // namespace zendrel
