#include "ztaglineedit.h"

#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

ZTagLineEdit::ZTagLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    m_completer = new QCompleter(this);
    m_names = new QStringListModel(this);
    QStringList names;
    if (ZNoteStore* store = ZNoteSession::getInstance()->getCurrStore()) {
        for (ZNoteTag* tag : store->fetchTagList()) {
            if (tag)
                names << tag->getName();
        }
    }
    m_names->setStringList(names);
    m_completer->setModel(m_names);
    setCompleter(m_completer);
}

void ZTagLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit commitTxt(text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The completer's popup takes the focus while it shows: that is no
// commitment, or choosing a completion would commit the half-typed name.
void ZTagLineEdit::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        emit commitTxt(text());
    QLineEdit::focusOutEvent(event);
}
