#ifndef IMPORTFIXTURE_H
#define IMPORTFIXTURE_H

#include "../store/storefixture.h"
#include "../utils/zipfixture.h"

#include "znote.h"
#include "znotecategory.h"
#include "znoteimporter.h"
#include "znotestore.h"
#include "zuid.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

// Base of the import and export tests: a made and loaded store per test
// function, filled through the store's own operations, an archive path
// handler, and file helpers.
class ImportTest : public StoreFixture::LoadedStoreTest
{
protected:
    void setUpImport()
    {
        setUpApp();
        if (!s_handler)
            s_handler = new ZZipEngineHandler;
    }

    // A store per test function and the log lines written meanwhile.
    void startImportTest(const QString& connection)
    {
        openStore(connection);
        m_log.lines.clear();
        ZLogging::gStaticLog.addDestination(&m_log);
    }
    void endImportTest()
    {
        ZLogging::gStaticLog.removeDestination(&m_log);
        closeStore();
    }
    // Whether a line of that level holding text was logged.
    bool logged(const QString& level, const QString& text) const
    {
        for (const QString& line : m_log.lines) {
            if (line.startsWith(level + QLatin1Char(' ')) && line.contains(text))
                return true;
        }
        return false;
    }
    // The number of rows of a table of the test's store.
    int rowCount(const QString& table) const
    {
        return m_db->value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    ZNoteCategory* addCategory(const QString& name, ZNoteCategory* parent = nullptr)
    {
        ZNoteCategory* category = new ZNoteCategory;
        category->setName(name);
        category->setStore(m_store);
        if (!m_store->insertCategory(category, parent ? parent : m_store->getRootCategory()))
            return nullptr;
        return category;
    }

    // A note of the store; entries (beside index.htm) go into its archive.
    ZNote* addNote(const QString& title, ZNoteCategory* category, uint contentType,
                   const QString& body, const QMap<QString, QByteArray>& entries = {})
    {
        ZNote* note = new ZNote;
        note->setStore(m_store);
        note->setContentType(contentType);
        note->setName(title);
        note->setContent(body);
        if (!m_store->insertNote(note, category ? category : m_store->getRootCategory()))
            return nullptr;
        return appendEntries(archiveOf(note), entries) ? note : nullptr;
    }

    // A single-note file opened outside the store's notes, as the window
    // opens one: its archive holds body as index.htm and entries beside it.
    ZNote* addSingleNote(const QString& body, const QMap<QString, QByteArray>& entries = {})
    {
        ZNote* note = new ZNote;
        note->setParent(m_store);
        note->setContentType(ZNOTE_TYPE_SINGLE);
        note->setStore(m_store);
        note->setUid(ZUid::create());
        note->filePath = folder(QStringLiteral("single")) + QStringLiteral("/opened.znf");
        if (!ZZipEngine::updateContentToArchive(note->filePath, body.toUtf8(), QStringLiteral("index.htm")))
            return nullptr;
        return appendEntries(note->filePath, entries) ? note : nullptr;
    }
    static bool appendEntries(const QString& archive, const QMap<QString, QByteArray>& entries)
    {
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            if (!ZZipEngine::appendContentToArchive(archive, it.value(), it.key()))
                return false;
        }
        return true;
    }

    QString archiveOf(ZNote* note) const
    {
        return m_store->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid()
               + QStringLiteral(".znf");
    }

    // A fresh, empty folder below the application folder.
    QString folder(const QString& name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name + QString::number(++m_folders);
        QDir().mkpath(path);
        return path;
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every file below root, relative to it, sorted.
    static QStringList filesBelow(const QString& root)
    {
        QStringList result;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            result << QDir(root).relativeFilePath(it.next());
        result.sort();
        return result;
    }

    int m_folders = 0;
    ZipFixture::CaptureDestination m_log;
    static ZZipEngineHandler* s_handler;
};

ZZipEngineHandler* ImportTest::s_handler = nullptr;

#endif
