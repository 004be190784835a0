#pragma once

#include "ui/icons.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zendrel {

// A rounded card: white on the window by default; dark (a summary, with more room around its
// figures), warning (alerts in a light orange tone) or muted (sub-cards inside a card). An
// optional title heads it.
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
    // A thin rule across the card, in the tone's colour.
    QFrame *addDivider();
    // An icon button at the end of the title row ("Quitar subtramo"); it sits in the card's
    // corner, so the card's padding tightens around it.
    QToolButton *addTitleAction(IconName icon, const QString &toolTip, const QString &objectName);

    // Emitted on a click anywhere on the card that no child took (tappable cards).
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QVBoxLayout *m_column;
    QLabel *m_title;
    QHBoxLayout *m_titleRow;
    QVBoxLayout *m_content;
    Tone m_tone = Tone::Surface;
    bool m_clickable = false;
};

} // namespace zendrel
