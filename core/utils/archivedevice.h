#ifndef ARCHIVEDEVICE_H
#define ARCHIVEDEVICE_H

#include <QDateTime>
#include <QIODevice>
#include <QString>

namespace kavlo {

class ArchiveImpl;

// One entry of an archive as a device. Opening it for reading reads the
// current entry; opening it for writing starts a new entry under entryName(),
// and closing it ends that entry. Entry data is a stream read from its start.
class ArchiveDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit ArchiveDevice(ArchiveImpl* owner);
    ~ArchiveDevice() override;

    bool open(OpenMode flags) override;
    void close() override = 0;
    bool isSequential() const override { return true; }
    qint64 pos() const override = 0;
    qint64 size() const override = 0;
    bool atEnd() const override { return true; }

    // The current entry's name.
    virtual QString fileName() const = 0;
    virtual bool openEntry(int mode) = 0;

    QString entryName() const { return m_entryName; }
    void setEntryName(const QString& name) { m_entryName = name; }
    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime& dateTime) { m_dateTime = dateTime; }
    QIODevice* source() const { return m_source; }
    void setSource(QIODevice* source) { m_source = source; }
    int mode() const { return m_mode; }
    QString password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    // Forgets the name, time and source of an entry that was being added.
    void clearEntry();

protected:
    friend class ArchiveImpl;
    qint64 readData(char* data, qint64 maxSize) override = 0;
    qint64 writeData(const char* data, qint64 size) override = 0;

    QString m_entryName;
    QDateTime m_dateTime;
    QIODevice* m_source;
    int m_mode;
    QString m_password;
    qint64 m_position;
    ArchiveImpl* m_owner;
};

} // namespace kavlo

#endif
