#ifndef COMPLETEDNAMECASE_H
#define COMPLETEDNAMECASE_H

// The shared steps of the editors' "a completed name asks before replacing"
// tests: the table's columns, the old file put in place first, and what the
// target holds afterwards.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace CompletedNameCase {

// pdf, typed name, the file already there ("" for none), the answer given,
// whether the user was asked, whether the save wrote.
inline void addColumns()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
}

// Puts "old" in the existing file; false when it could not.
inline bool placeOld(const QTemporaryDir& dir, const QString& existing)
{
    if (existing.isEmpty())
        return true;
    QFile old(dir.filePath(existing));
    return old.open(QIODevice::WriteOnly) && old.write("old") == 3;
}

// What is wrong with the target afterwards ("" when nothing): "old" kept
// unless the save wrote; otherwise a PDF or the page's text.
inline QString outcome(const QString& target, bool written, bool pdf, const QByteArray& text)
{
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return target + QStringLiteral(" cannot be read");
    const QByteArray bytes = file.readAll();
    if (!written)
        return bytes == "old" ? QString() : QStringLiteral("the old file was replaced");
    const bool ok = pdf ? bytes.startsWith("%PDF") : bytes.contains(text);
    return ok ? QString() : QStringLiteral("the save did not write: ") + QString::fromUtf8(bytes.left(80));
}

} // namespace CompletedNameCase

#endif // COMPLETEDNAMECASE_H
