/*
 * Joins a QTabBar to a QStackedWidget so that one index names both a title and its page. The bar
 * holds the current index, and its currentChanged signal moves the stack and is passed on as this
 * widget's own signal. addTab adds a page and its title together, so index i means the same page
 * in both. select finds a tab by its title or its page name and sets the bar's index, so it emits
 * just as a click would.
 */
#include "ui/tabs.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace zendrel {

Tabs::Tabs(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new QTabBar(this);
    m_bar->setObjectName(QStringLiteral("tabBar"));
    m_bar->setExpanding(true);
    m_bar->setDrawBase(false);
    m_bar->setDocumentMode(true);
    m_bar->setUsesScrollButtons(true);
    m_bar->setElideMode(Qt::ElideRight);
    m_bar->setCursor(Qt::PointingHandCursor);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_bar);
    column->addWidget(m_pages, 1);
    // The stack moves before listeners hear currentChanged, so currentPage() already matches the
    // new index inside their slots, whether the change came from a click, a key or
    // setCurrentIndex.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

int Tabs::addTab(QWidget *page, const QString &text, const QString &objectName)
{
    if (!objectName.isEmpty())
        page->setObjectName(objectName);
    m_pages->addWidget(page);
    const QSignalBlocker quiet(m_bar); // the first tab is chosen without the user choosing it
    const int index = m_bar->addTab(text);
    // The bar's signals are blocked, so the stack is set by hand to the bar's index; for the first
    // tab the bar goes from -1 to 0, and later tabs leave the index as it was.
    m_pages->setCurrentIndex(m_bar->currentIndex());
    return index;
}

int Tabs::count() const { return m_bar->count(); }
int Tabs::currentIndex() const { return m_bar->currentIndex(); }
void Tabs::setCurrentIndex(int index) { m_bar->setCurrentIndex(index); }
QWidget *Tabs::page(int index) const { return m_pages->widget(index); }
QWidget *Tabs::currentPage() const { return m_pages->currentWidget(); }
void Tabs::setTabText(int index, const QString &text) { m_bar->setTabText(index, text); }
QString Tabs::tabText(int index) const { return m_bar->tabText(index); }

bool Tabs::select(const QString &textOrName)
{
    for (int i = 0; i < count(); ++i) {
        // A page with no name never matches by name; the first match in tab order wins.
        if (tabText(i) == textOrName || (!page(i)->objectName().isEmpty() && page(i)->objectName() == textOrName)) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace zendrel
