#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace zendrel {

// A rounded card: white on the window by default; dark (the summary), warning (alerts in a light
// orange tone) or muted (sub-cards inside a card). An optional title heads it.
class Card : public QFrame {
    Q_OBJECT
public:
    enum class Tone { Surface, Dark, Warning, Muted };

    explicit Card(const QString &title = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }

    // Where the card's content goes, under the title.
    QVBoxLayout *contentLayout() const { return m_content; }
    void addWidget(QWidget *widget, int stretch = 0);

    // Emitted on a click anywhere on the card that no child took (tappable cards).
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_content;
    Tone m_tone = Tone::Surface;
    bool m_clickable = false;
};

} // namespace zendrel
