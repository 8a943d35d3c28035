#ifndef ZFLOWLAYOUT_H
#define ZFLOWLAYOUT_H

#include "tolvarnotewidget_global.h"

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right and wraps them onto further lines; its
// height follows its width. A negative spacing is taken from the style.
class TOLVARNOTEWIDGET_EXPORT ZFlowLayout : public QLayout
{
public:
    explicit ZFlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit ZFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~ZFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int index) override;

private:
    // One pass over `rect`; a trial only measures. Returns the height needed.
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};

#endif
