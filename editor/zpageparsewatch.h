#ifndef ZPAGEPARSEWATCH_H
#define ZPAGEPARSEWATCH_H

#include "tolvareditor_global.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWebFrame;

// Tells when the document a frame was given has been parsed whole: its own
// markup, not the pictures, style sheets or frames it links, which may come
// late or never. A small body is parsed before the frame returns from taking
// it; a large one goes on from the event loop, and the document then reports
// its end (DOMContentLoaded) through this object.
class TOLVAREDITOR_EXPORT ZPageParseWatch : public QObject
{
    Q_OBJECT
public:
    explicit ZPageParseWatch(QWebFrame* frame, QObject* parent = nullptr);

    enum State { Parsed, Waiting, Unknown };
    // Call right after the frame took a new body. Parsed: the document holds
    // all of it now. Waiting: parsed(load) follows once it does. Unknown: the
    // page runs no script, and cannot tell.
    State watch(quint64 load);
    // The body watched is gone: nothing is reported for it.
    void forget();
    // Whether the document watched has not reported its end yet.
    bool isWaiting() const { return !m_token.isEmpty(); }

    // For the page: the document with `token` was parsed to its end.
    Q_INVOKABLE void documentParsed(const QString& token);

signals:
    void parsed(quint64 load);

private:
    QPointer<QWebFrame> m_frame;
    quint64 m_load = 0;
    QString m_token;
};

#endif
