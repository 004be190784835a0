#pragma once

#include "ui/icons.h"

#include <QColor>
#include <QWidget>

namespace zendrel {

// A filled circle with a short text or an icon: entry numbers, completeness and the light.
class RoundMark : public QWidget {
    Q_OBJECT
public:
    explicit RoundMark(int diameter, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setIcon(IconName icon);
    void setColors(const QColor &fill, const QColor &content);
    QColor fill() const { return m_fill; }
    // A thin ring, so a dark mark stays visible on a dark card.
    void setRing(const QColor &ring);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int m_diameter;
    QString m_text;
    IconName m_icon = IconName::None;
    QColor m_fill;
    QColor m_content;
    QColor m_ring;
};

} // namespace zendrel
