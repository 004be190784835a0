#pragma once

#include <QFrame>
#include <QTimer>

#include <chrono>

class QLabel;

namespace zendrel {

// The transient message at the bottom of the window ("snackbar"): shown for 4 seconds, above
// pages and dialogs, one at a time (a new message replaces the one shown).
class MessageBar : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    // Shows the text in the window of `anywhere`.
    static void showMessage(QWidget *anywhere, const QString &text);
    // The text shown now in that window, or empty when no message is shown.
    static QString currentText(const QWidget *anywhere);
    // The bar of that window, if one was ever shown.
    static MessageBar *of(const QWidget *anywhere);

    // How long a message stays; tests shorten it to watch it leave without waiting 4 s.
    static std::chrono::milliseconds duration();
    static void setDuration(std::chrono::milliseconds duration);

    QString text() const;
    int remainingMs() const { return m_timer.isActive() ? m_timer.remainingTime() : 0; }
    // How long the message shown now stays in all.
    int shownForMs() const { return m_timer.isActive() ? m_timer.interval() : 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit MessageBar(QWidget *window);
    void present(const QString &text);
    void place();

    QLabel *m_label;
    QTimer m_timer;
};

// Shortens (or lengthens) the message duration for one test.
class ScopedMessageDuration {
public:
    explicit ScopedMessageDuration(std::chrono::milliseconds d) : m_previous(MessageBar::duration())
    {
        MessageBar::setDuration(d);
    }
    ~ScopedMessageDuration() { MessageBar::setDuration(m_previous); }
    ScopedMessageDuration(const ScopedMessageDuration &) = delete;
    ScopedMessageDuration &operator=(const ScopedMessageDuration &) = delete;

private:
    std::chrono::milliseconds m_previous;
};

} // namespace zendrel
