#ifndef ZNOTEREPLY_H
#define ZNOTEREPLY_H

#include "tolvarnotecore_global.h"

#include <QNetworkReply>
#include <QString>

class QFile;

// The answer to one note: URL: the bytes of one local file (an entry of a
// note archive, an attachment of the current store, an emoticon or a picture
// a note links by its absolute path), handed
// out in the pieces the reader asks for. A URL that names no file, or that
// would leave its folder, gives an empty answer; the reply never fails.
class TOLVARNOTECORE_EXPORT ZNoteReply : public QNetworkReply
{
    Q_OBJECT
public:
    explicit ZNoteReply(const QUrl& url);
    ~ZNoteReply() override;

    // The largest local picture a note may link and show.
    static constexpr qint64 kMaxLinkedPictureBytes = 32 * 1024 * 1024;

    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxlen) override;

private:
    static QString resolve(const QUrl& url);
    static QString linkedPicture(const QString& path);

    QString m_localPath;
    QFile* m_file = nullptr;
    qint64 m_size = 0;
    qint64 m_readPos = 0;
};

#endif
