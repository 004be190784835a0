/*
 * A fixed square widget whose angle and step counters, advanced by its own QTimer, drive the
 * painted arc. sizeHint matches the fixed size.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace zendrel {

// An indeterminate circular progress indicator; it turns only while visible.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 40, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    int m_diameter;
    int m_angle = 0;
    int m_step = 0;
    QColor m_color;
    QTimer m_timer;
};

} // namespace zendrel
