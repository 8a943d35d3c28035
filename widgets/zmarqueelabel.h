#ifndef ZMARQUEELABEL_H
#define ZMARQUEELABEL_H

#include "tolvarnotewidget_global.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>

// A label that shows one of a list of texts at a time; every refresh moves
// one rotation index shared by all marquee labels to the next text.
class TOLVARNOTEWIDGET_EXPORT ZMarqueeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZMarqueeLabel(QWidget* parent = nullptr);

    void setStr(const QStringList& texts);

signals:
    void doubleClicked();

public slots:
    void refreshLabel();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QStringList m_texts;
    QTimer m_timer;
    static int s_index;
};

#endif
