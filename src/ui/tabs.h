#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace zendrel {

// Pages under a row of tab titles, the chosen one underlined. Titles share the width when they
// fit and scroll when they do not; Left and Right move between them.
class Tabs : public QWidget {
    Q_OBJECT
public:
    explicit Tabs(QWidget *parent = nullptr);

    // Takes the page over; objectName names the page, so a test can choose it by name.
    int addTab(QWidget *page, const QString &text, const QString &objectName = {});
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget *page(int index) const;
    QWidget *currentPage() const;
    // A title may change with what the page holds ("Pendientes (3)").
    void setTabText(int index, const QString &text);
    QString tabText(int index) const;
    QTabBar *tabBar() const { return m_bar; }
    // Chooses the tab with this title or page name, as a click would; false when there is none.
    bool select(const QString &textOrName);

signals:
    void currentChanged(int index);

private:
    QTabBar *m_bar;
    QStackedWidget *m_pages;
};

} // namespace zendrel
