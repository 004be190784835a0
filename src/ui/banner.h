#pragma once

#include "ui/icons.h"

#include <QFrame>

class QLabel;

namespace zendrel {

// A dark band across the top of a page: an icon, a line of text and a tag at the end in the
// accent colour ("BORRADOR").
class Banner : public QFrame {
    Q_OBJECT
public:
    explicit Banner(IconName icon, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setTag(const QString &tag);
    QString tag() const;
    QLabel *textLabel() const { return m_text; }
    QLabel *tagLabel() const { return m_tag; }

private:
    QLabel *m_text;
    QLabel *m_tag;
};

} // namespace zendrel
