/*
 * Declares a clickable text panel whose selected flag is toggled by presses and can only be read
 * from outside.
 */
#ifndef ZTEXTBOX_H
#define ZTEXTBOX_H

#include "tolvarnotewidget_global.h"

#include <QFrame>

class QLabel;

// A framed, word-wrapping text that reports presses (briefly drawn sunken)
// and double clicks with its text.
class TOLVARNOTEWIDGET_EXPORT ZTextBox : public QFrame
{
    Q_OBJECT
public:
    explicit ZTextBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The type is stored and handed back; the drawing does not depend on it.
    void setPreviewType(int type);
    int previewType() const { return m_previewType; }
    bool isSelected() const { return m_selected; }

signals:
    // Sent when a press deselects the box as well as when it selects it.
    void textSelectChanged(const QString& text);
    void textDoubleClicked(const QString& text);

public slots:
    void restoreStyle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_previewType = 0;
    QString m_text;
    QLabel* m_label = nullptr;
    bool m_selected = false;
};

#endif
