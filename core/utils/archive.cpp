#include "archive.h"

#include "archivedevice.h"
#include "archiveimpl.h"
#include "archiveregistry.h"
#include "zipdeviceio.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace kavlo {

namespace {
std::atomic<qint64> g_maxEntrySize{Archive::kDefaultMaxEntrySize};
}

class ArchivePrivate
{
public:
    explicit ArchivePrivate(Archive* archive)
        : q(archive), impl(nullptr), file(nullptr), device(nullptr), type(Archive::NONE), tooLarge(false) {}

    Archive* q;
    ArchiveImpl* impl;
    QString fileName;
    QString password;
    QFile* file;
    QIODevice* device;
    int type;
    bool tooLarge;
};

Archive::Archive(const QString& fileName, const Type& type)
    : d(new ArchivePrivate(this))
{
    d->fileName = fileName;
    setType(type);
}

Archive::Archive(QIODevice* device, const Type& type)
    : d(new ArchivePrivate(this))
{
    d->device = device;
    setType(type);
}

Archive::Archive()
    : d(new ArchivePrivate(this))
{
}

Archive::~Archive()
{
    close();
    delete d->impl;
    delete d;
}

bool Archive::setType(Type type)
{
    if (d->impl) {
        qWarning("Cannot change Archive type");
        return false;
    }
    d->type = type;
    d->impl = ArchiveRegistry::instance()->create(type);
    if (!d->impl) {
        qWarning("Archive Type not supported: %i", int(type));
        return false;
    }
    return true;
}

Archive::Type Archive::type() const
{
    return Type(d->type);
}

bool Archive::isValid() const
{
    return d->impl != nullptr;
}

bool Archive::setFileName(const QString& fileName)
{
    d->fileName = fileName;
    return true;
}

void Archive::setPassword(const QString& password)
{
    d->password = password;
}

void Archive::setBufferSize(int size)
{
    if (d->impl)
        d->impl->setBufferSize(size);
}

bool Archive::open()
{
    if (d->impl && d->impl->isOpened())
        return true;

    if (!d->fileName.isEmpty()) {
        delete d->file;
        d->file = new QFile(d->fileName);
        d->device = d->file;
    }

    if (!d->impl) {
        int kind = typeForDevice(d->device);
        if (kind == NONE)
            kind = typeForFileName(d->fileName);
        setType(Type(kind));
        if (!d->impl)
            return false;
    }

    if (d->device)
        d->impl->setDevice(d->device);
    d->impl->setPassword(d->password);
    return d->impl->open();
}

bool Archive::close()
{
    bool ok = true;
    if (d->impl) {
        ok = d->impl->close();
        d->impl->setDevice(nullptr);
    }
    if (d->file) {
        if (d->file->isOpen())
            qWarning("Archive::close - m_file is still open!");
        delete d->file;
        d->file = nullptr;
    }
    d->device = nullptr;
    return ok;
}

void Archive::discard()
{
    if (d->impl)
        d->impl->markDamaged();
}

bool Archive::truncate()
{
    return d->impl ? d->impl->truncate() : false;
}

bool Archive::verify()
{
    if (!open())
        return false;
    return d->impl->verify();
}

QStringList Archive::entryList()
{
    if (!open())
        return QStringList();
    return d->impl->entryList();
}

QIODevice* Archive::device(const QString& name)
{
    if (!open())
        return nullptr;
    return d->impl->device(name);
}

bool Archive::extract(const QString& name, QIODevice* out)
{
    if (!open())
        return false;
    return d->impl->extractTo(name, out);
}

bool Archive::extract(const QString& name, QByteArray* out)
{
    if (!open() || !out)
        return false;
    // Opened for writing, a buffer keeps what the array held past the end
    // of what is written.
    out->clear();
    QBuffer buffer(out);
    d->tooLarge = false;
    const bool read = d->impl->extractTo(name, &buffer, maxEntrySize(), &d->tooLarge);
    if (!read)
        out->clear();
    return read;
}

bool Archive::readAll(ArchiveEntries* entries)
{
    if (!entries)
        return false;
    entries->clear();
    d->tooLarge = false;
    if (!open())
        return false;
    const bool read = d->impl->readAll(entries, maxEntrySize(), &d->tooLarge);
    if (!read)
        entries->clear();
    return read;
}

qint64 Archive::zipReads()
{
    return deviceReadCount();
}

bool Archive::entryTooLarge() const
{
    return d->tooLarge;
}

qint64 Archive::entrySize(const QString& name)
{
    if (!open())
        return -1;
    return d->impl->entrySize(name);
}

qint64 Archive::largestEntrySize()
{
    if (!open())
        return -1;
    return d->impl->largestEntrySize();
}

qint64 Archive::maxEntrySize()
{
    return g_maxEntrySize.load();
}

void Archive::setMaxEntrySize(qint64 bytes)
{
    g_maxEntrySize.store(bytes > 0 ? bytes : kDefaultMaxEntrySize);
}

bool Archive::extract(const QString& name, const QDir& dir, const QString& newName)
{
    if (!open())
        return false;
    return d->impl->extract(name, dir, newName, nullptr);
}

bool Archive::extractAll(const QDir& dir)
{
    if (!open())
        return false;
    return d->impl->extractAll(dir);
}

bool Archive::remove(const QString& name)
{
    if (!open())
        return false;
    return d->impl->remove(name);
}

bool Archive::remove(const QStringList& names)
{
    if (!open())
        return false;
    return d->impl->remove(names);
}

bool Archive::add(const QString& name, const QByteArray& data)
{
    if (!open())
        return false;
    QBuffer buffer;
    buffer.setData(data);
    return d->impl->add(name, &buffer, QDateTime());
}

bool Archive::add(const QString& name, QIODevice* source)
{
    if (!open())
        return false;
    return d->impl->add(name, source, QDateTime());
}

bool Archive::add(QFile* file)
{
    if (!open() || !file)
        return false;
    const QFileInfo info(*file);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime::currentDateTime();
    return d->impl->add(file->fileName(), file, stamp);
}

bool Archive::add(const QString& filePath)
{
    if (!open())
        return false;
    QFile file(filePath);
    return add(&file);
}

bool Archive::add(const QStringList& filePaths)
{
    if (!open())
        return false;
    bool all = true;
    for (const QString& path : filePaths) {
        if (!add(path))
            all = false;
    }
    return all;
}

ArchiveIterator Archive::begin()
{
    if (!open())
        return ArchiveIterator();
    return d->impl->begin();
}

ArchiveIterator Archive::end()
{
    if (!open())
        return ArchiveIterator();
    return d->impl->end();
}

ArchiveIterator Archive::find(const QString& name)
{
    if (!open())
        return ArchiveIterator();
    return d->impl->find(name);
}

int Archive::typeForDevice(QIODevice* device)
{
    if (!device)
        return NONE;
    ArchiveRegistry* registry = ArchiveRegistry::instance();
    for (int kind : registry->kinds()) {
        if (registry->canHandle(kind, device))
            return kind;
    }
    return NONE;
}

int Archive::typeForFileName(const QString& fileName)
{
    ArchiveRegistry* registry = ArchiveRegistry::instance();
    for (int kind : registry->kinds()) {
        const QString name = registry->name(kind);
        if (!name.isEmpty() && fileName.endsWith(name, Qt::CaseInsensitive))
            return kind;
    }
    return NONE;
}

} // namespace kavlo
