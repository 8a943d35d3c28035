#ifndef ZLINEEDITOR_H
#define ZLINEEDITOR_H

#include "tolvarnotegui_global.h"

#include <QTextEdit>

// A one-line rich text field. It keeps the plain name apart from what it
// shows: typing updates the kept text, re-rendering the styled HTML does not.
// Return and Enter are left to the owner (an item view commits on them).
class TOLVARNOTEGUI_EXPORT ZLineEditor : public QTextEdit
{
    Q_OBJECT

public:
    explicit ZLineEditor(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The plain name the owner reads.
    QString keptText() const { return m_text; }

public slots:
    // Sets the kept text only; what the field shows is unchanged.
    void setText(const QString& text);
    void onTextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString m_text;
};

#endif
