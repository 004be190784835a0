#pragma once

#include "ui/icons.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zendrel {

class ProgressSpinner;

// Stands in for a list or a page while it has nothing to show: a turning indicator while it
// loads, a symbol and a message when it is empty, a red symbol, a heading, the error and
// "REINTENTAR" when loading failed; else its content.
class StatePanel : public QWidget {
    Q_OBJECT
public:
    enum class State { Content, Loading, Empty, Error };

    explicit StatePanel(QWidget *content = nullptr, QWidget *parent = nullptr);

    // Takes the content over (the previous one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void showContent();
    void showLoading(const QString &text = {});
    void showEmpty(const QString &text, IconName icon = IconName::Info);
    // `detail` is the error itself, in small type under the heading.
    void showError(const QString &heading, const QString &detail = {});

    State state() const { return m_state; }
    QString heading() const;
    QString detail() const;
    QPushButton *retryButton() const { return m_retry; }

signals:
    // "REINTENTAR" was pressed.
    void retryRequested();

private:
    void showMessage(State state, IconName icon, const QColor &iconColor, const QString &heading, const QString &detail);

    State m_state = State::Content;
    QStackedWidget *m_stack;
    QWidget *m_content = nullptr;
    QWidget *m_message;
    QLabel *m_icon;
    ProgressSpinner *m_spinner;
    QLabel *m_heading;
    QLabel *m_detail;
    QPushButton *m_retry;
};

} // namespace zendrel
