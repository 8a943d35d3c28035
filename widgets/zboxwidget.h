#ifndef ZBOXWIDGET_H
#define ZBOXWIDGET_H

#include "tolvarnotewidget_global.h"

#include <QGroupBox>

class QGridLayout;

// A checkable group box whose check box shows and hides its content.
class TOLVARNOTEWIDGET_EXPORT ZBoxWidget : public QGroupBox
{
    Q_OBJECT
public:
    explicit ZBoxWidget(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

public slots:
    void checkClicked(bool checked);

private:
    QGridLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
};

#endif
