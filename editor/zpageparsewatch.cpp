/*
 * Asks the page itself, through a short script, whether its document is parsed, and otherwise
 * leaves a listener there that calls back into this object. The random token serves twice: the
 * page must hand it back, and while it is not empty a report is awaited.
 */
#include "zpageparsewatch.h"

#include "zlog.h"

#include <QRandomGenerator>
#include <QVariant>
#include <QWebFrame>

namespace {
const char kBridgeName[] = "tolvarParseWatch";
}

ZPageParseWatch::ZPageParseWatch(QWebFrame* frame, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
{
}

ZPageParseWatch::State ZPageParseWatch::watch(quint64 load)
{
    // A token from an earlier body goes first, so a late report from that body no longer matches.
    forget();
    if (!m_frame)
        return Unknown;
    m_load = load;
    // Only the document of this load may end its wait: a body cannot guess
    // the token.
    QRandomGenerator* random = QRandomGenerator::global();
    m_token = QString::number(random->generate64(), 16) + QString::number(random->generate64(), 16);
    m_frame->addToJavaScriptWindowObject(QLatin1String(kBridgeName), this);
    const QString script = QStringLiteral(
        "(function(){"
        "if (document.readyState != 'loading') return 'parsed';"
        "var watch = window.%1;"
        "document.addEventListener('DOMContentLoaded', function(){ watch.documentParsed('%2'); }, false);"
        "return 'waiting';"
        "})()").arg(QLatin1String(kBridgeName), m_token);
    const QString answer = m_frame->evaluateJavaScript(script).toString();
    if (answer == QLatin1String("parsed")) {
        forget();
        return Parsed;
    }
    if (answer == QLatin1String("waiting"))
        return Waiting;
    forget();
    ZLOG_WARN() << "page runs no script; its parse cannot be followed";
    return Unknown;
}

void ZPageParseWatch::forget()
{
    m_token.clear();
}

void ZPageParseWatch::documentParsed(const QString& token)
{
    if (m_token.isEmpty() || token != m_token)
        return;
    // Cleared before the signal goes out: a slot may call watch() at once without its new token
    // being wiped, and a repeated report finds nothing to match.
    m_token.clear();
    emit parsed(m_load);
}
