#ifndef ZSPLITTER_H
#define ZSPLITTER_H

#include "tolvarnotewidget_global.h"

#include <QSplitter>

// A splitter that reports its resizes instead of laying itself out.
class TOLVARNOTEWIDGET_EXPORT ZSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit ZSplitter(QWidget* parent = nullptr);
    ~ZSplitter() override;

signals:
    void onResized(QResizeEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

#endif
