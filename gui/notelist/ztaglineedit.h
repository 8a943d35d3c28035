#ifndef ZTAGLINEEDIT_H
#define ZTAGLINEEDIT_H

#include "tolvarnotegui_global.h"

#include <QLineEdit>

class QCompleter;
class QStringListModel;

// A one-line entry for a tag name, completed from the names of the current
// store's tags (read once, when the line is made). The text is handed over
// by commitTxt on Return or Enter and when the line loses the focus.
class TOLVARNOTEGUI_EXPORT ZTagLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZTagLineEdit(QWidget* parent = nullptr);

    QCompleter* tagCompleter() const { return m_completer; }

signals:
    void commitTxt(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QCompleter* m_completer = nullptr;
    QStringListModel* m_names = nullptr;
};

#endif
