#ifndef ZNOTECONTENT_H
#define ZNOTECONTENT_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>

// One entry of a store's content pool: the body text of a note.
class TOLVARNOTECORE_EXPORT ZNoteContent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString content READ getContent WRITE setContent)
public:
    explicit ZNoteContent(QObject* parent = nullptr);

    Q_INVOKABLE void setLoadFlag(bool flag);
    Q_INVOKABLE bool getLoadFlag() const;
    // Empty text makes the content a null text.
    Q_INVOKABLE void setContent(const QString& value);
    Q_INVOKABLE QString getContent() const;

private:
    bool m_loadFlag = false;
    QString m_content;
};

#endif
