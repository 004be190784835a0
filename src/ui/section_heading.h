#pragma once

#include "ui/icons.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace zendrel {

// A section title in large heavy type, optionally after its number in a small round mark
// ("01") and with an add button at the end.
class SectionHeading : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeading(const QString &title, const QString &number = {}, QWidget *parent = nullptr);

    QString title() const;
    QString number() const;
    // Adds (once) the round add button with this tooltip and returns it.
    QToolButton *addButton(const QString &toolTip, IconName icon = IconName::Add);
    QToolButton *button() const { return m_add; }

private:
    QLabel *m_number;
    QLabel *m_title;
    QToolButton *m_add = nullptr;
};

} // namespace zendrel
