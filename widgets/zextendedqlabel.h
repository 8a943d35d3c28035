#ifndef ZEXTENDEDQLABEL_H
#define ZEXTENDEDQLABEL_H

#include "tolvarnotewidget_global.h"

#include <QLabel>

// A label that reports releases, double clicks and mouse moves as signals.
class TOLVARNOTEWIDGET_EXPORT ZExtendedQLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZExtendedQLabel(const QString& text, QWidget* parent = nullptr);
    ~ZExtendedQLabel() override;

signals:
    void clicked();
    void hover();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

#endif
