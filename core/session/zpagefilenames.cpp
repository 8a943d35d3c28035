#include "zpagefilenames.h"

#include "zpathguard.h"

ZPageFileNames::ZPageFileNames(const QSet<QString>& taken) : m_taken(taken) {}

QString ZPageFileNames::give(const QString& entry)
{
    // A long name keeps its ending, unless the ending itself is long.
    QString last = entry.section(QLatin1Char('/'), -1);
    if (last.toUtf8().size() > kMaxNameBytes) {
        const int dot = last.lastIndexOf(QLatin1Char('.'));
        QString ending = dot > 0 ? last.mid(dot) : QString();
        if (ending.toUtf8().size() > kMaxNameBytes / 4)
            ending.clear();
        last = ZPathGuard::cutToBytes(last.left(last.size() - ending.size()), kMaxNameBytes - ending.toUtf8().size())
               + ending;
    }
    // Bytes of a stored name that were no UTF-8 read as replacement
    // characters: they become "_" like any other character no file name holds.
    last.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('_'));
    QString name = ZPathGuard::fileName(last, QString());
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("file");
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QString key = name.toLower();
    QString candidate = name;
    ++m_tries;
    if (m_taken.contains(key)) {
        int n = m_next.value(key, 2);
        do {
            candidate = stem + QLatin1Char('-') + QString::number(n++) + suffix;
            ++m_tries;
        } while (m_taken.contains(candidate.toLower()));
        m_next.insert(key, n);
    }
    m_taken.insert(candidate.toLower());
    return candidate;
}
