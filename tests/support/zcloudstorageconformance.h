#ifndef ZCLOUDSTORAGECONFORMANCE_H
#define ZCLOUDSTORAGECONFORMANCE_H

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>

class QTemporaryDir;
class ZCloudStorage;
class ZFakeHttpServer;
class ZcsFileInfo;

// What a storage may legitimately do differently from the others.
struct ZCloudStorageConformanceOptions
{
    // Listed paths carry the provider's own root in front of the path asked
    // for (Box "/TolvarNote"); empty when they don't.
    QString listingRoot;
    // requestMove moves; a provider without moves must leave both sides alone.
    bool canMove = true;
    // Listings report file sizes.
    bool listsSizes = true;
};

// The cloud storage contract as a QtTest suite that any storage can be run
// through. Each case asks the factory for a fresh storage (the suite deletes
// it afterwards), works below its own cloud folder
// "/zcs-conformance/<case>" and judges only through the contract: listings
// and downloaded files.
//
//     int failures = ZCloudStorageConformance::run([&] { return makeStorage(); });
class ZCloudStorageConformance : public QObject
{
    Q_OBJECT
public:
    typedef std::function<ZCloudStorage*()> Factory;

    explicit ZCloudStorageConformance(Factory factory, QObject* parent = nullptr);
    ZCloudStorageConformance(Factory factory, const ZCloudStorageConformanceOptions& options,
                             QObject* parent = nullptr);
    // Runs every case through QTest::qExec; the number of failed cases.
    static int run(Factory factory, const QStringList& arguments = QStringList());
    static int run(Factory factory, const ZCloudStorageConformanceOptions& options,
                   const QStringList& arguments = QStringList());

private slots:
    void init();
    void cleanup();

    void available();
    void createFolder();
    void createFolderTwice();
    void uploadAndList();
    void uploadOverwrite();
    void listingItemZeroAndChildren();
    void listingOfMissingFolderIsEmpty();
    void metadataOfFileOrNothing();
    void downloadUnderLastSegment_data();
    void downloadUnderLastSegment();
    void downloadOfMissingFileWritesNothing();
    void copyKeepsName();
    void moveKeepsName();
    void deleteFile();
    void deleteFolder();
    void parentSegmentsRefused_data();
    void parentSegmentsRefused();

private:
    QString base() const;
    // The path a listing reports for a cloud path.
    QString listed(const QString& cloudPath) const;
    QString writeLocal(const QString& name, const QByteArray& bytes);
    // The listing as records, deleted with the next listing or the case.
    QList<ZcsFileInfo*> list(const QString& cloudPath);
    ZcsFileInfo* child(const QList<ZcsFileInfo*>& listing, const QString& path) const;
    void releaseListing();

    Factory m_factory;
    ZCloudStorageConformanceOptions m_options;
    ZCloudStorage* m_storage = nullptr;
    QTemporaryDir* m_local = nullptr;
    QList<ZcsFileInfo*> m_listing;
};

// A provider's download of a file whose size is known, over a fake server
// whose reply to it may carry a fault of its coding or framing: by the
// provider alone, told the size (as the sync fetches patches), or checked
// against the listing (as the sync fetches attachments). The file is taken
// only when all of its bytes came.
namespace ZWholeDownload {

// The file's bytes: some hundred lines of text.
QByteArray bytes();
// The rows of a QtTest table with the columns "checked" (bool), "fault" (a
// ZFakeHttpFault as int) and "taken" (bool): each fault of the coding or
// framing, by the provider ("provider, <fault>") and then checked
// ("checked, <fault>").
void addRows();
// Downloads cloudPath (a file of bytes()) with the storage into the
// folder `out` (made here), told its size or checked, while the server's
// reply carries `fault`: the download succeeds only when `taken`, the fault
// was served, a file taken holds the file's bytes and a download the
// provider refused alone leaves no file. Checked with QtTest.
void check(ZCloudStorage* storage, const ZFakeHttpServer& server, const QString& cloudPath, const QString& out,
           bool checked, int fault, bool taken);

} // namespace ZWholeDownload

#endif
