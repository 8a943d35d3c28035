/*
 * Keeps secrets as sealed strings in one JSON object, read afresh for each lookup or change and
 * rewritten whole when something changes. Writing makes the key on first use, puts a marker before
 * the text and XORs both with an AES stream drawn from the key and a random nonce; reading runs
 * this backwards and checks the marker. The key file is looked up beside the values file, so the
 * path override moves both. Failures come back as an empty string or false.
 */
#include "zsecretstore.h"

#include "zaes.h"
#include "zfilewriter.h"
#include "zlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <cstring>

namespace {

QString gPathOverride;

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject readAll()
{
    QFile file(ZSecretStore::filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeAll(const QJsonObject& values)
{
    const QString path = ZSecretStore::filePath();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        ZLOG_WARN() << "secret store folder not made:" << info.absolutePath();
        return false;
    }
    // Runs on each write, so a folder that already existed is narrowed too; the owner's execute
    // bit lets the files inside be opened.
    QFile::setPermissions(info.absolutePath(), kOwnerOnly | QFileDevice::ExeOwner);

    // Whole or not at all: a short write (full disk) leaves the old file.
    ZFileWriter file(path);
    const QByteArray text = QJsonDocument(values).toJson(QJsonDocument::Compact);
    // The mode is set before the bytes go in, and commit runs only once each earlier step has
    // succeeded.
    if (!file.open() || !file.setPermissions(kOwnerOnly) || !file.write(text) || !file.commit()) {
        ZLOG_WARN() << "secret store not written:" << path;
        return false;
    }
    return true;
}

const int kKeyBytes = 16;
const int kNonceBytes = 8;
const char kWrapPrefix[] = "w1:";
const char kMagic[] = "TNS1";

QString keyPath()
{
    return QFileInfo(ZSecretStore::filePath()).absolutePath() + QStringLiteral("/installation.key");
}

// The installation's own key, made on first use when create is set; empty
// when there is none (or it cannot be made).
QByteArray installationKey(bool create)
{
    QFile file(keyPath());
    if (file.open(QIODevice::ReadOnly)) {
        // Asks for one byte more than a key has, so a 17-byte file fails the size test instead of
        // passing as its first 16. A key of the wrong size is not replaced here: a new one could
        // not open values sealed under the old.
        const QByteArray key = file.read(kKeyBytes + 1);
        if (key.size() == kKeyBytes)
            return key;
        ZLOG_WARN() << "secret store key damaged:" << keyPath();
        return QByteArray();
    }
    if (!create)
        return QByteArray();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), kKeyBytes / 4);
    if (!QDir().mkpath(QFileInfo(keyPath()).absolutePath()))
        return QByteArray();
    ZFileWriter out(keyPath());
    if (!out.open() || !out.setPermissions(kOwnerOnly) || !out.write(key) || !out.commit())
        return QByteArray();
    return key;
}

// AES-128 in counter mode: the nonce and a block counter make the stream.
QByteArray counterStream(const QByteArray& key, const QByteArray& nonce, int size)
{
    QByteArray stream;
    QByteArray keyCopy = key;
    // Each pass adds 16 bytes: a size of 20 takes two blocks, 32 bytes, cut back to 20.
    for (quint64 counter = 0; stream.size() < size; ++counter) {
        unsigned char block[16];
        unsigned char out[16];
        memcpy(block, nonce.constData(), kNonceBytes);
        // The counter goes in big-endian: at 258 the block ends in the bytes 1 and 2.
        for (int i = 0; i < 8; ++i)
            block[kNonceBytes + i] = static_cast<unsigned char>(counter >> (8 * (7 - i)));
        ZAES::encrypt(block, out, reinterpret_cast<unsigned char*>(keyCopy.data()), kKeyBytes);
        stream.append(reinterpret_cast<const char*>(out), 16);
    }
    stream.truncate(size);
    return stream;
}

// XOR undoes itself, so this both seals and opens. The stream must be at least as long as the
// data.
QByteArray xorWith(QByteArray data, const QByteArray& stream)
{
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(data.at(i) ^ stream.at(i));
    return data;
}

// The value as the file keeps it; empty when no key could be made.
QString wrap(const QString& value)
{
    const QByteArray key = installationKey(true);
    if (key.isEmpty())
        return QString();
    // Drawn anew for each value: under one key a repeated nonce repeats the stream, and XORing two
    // such values would cancel it out.
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), kNonceBytes / 4);
    const QByteArray plain = QByteArray(kMagic) + value.toUtf8();
    const QByteArray sealed = nonce + xorWith(plain, counterStream(key, nonce, plain.size()));
    return QLatin1String(kWrapPrefix) + QString::fromLatin1(sealed.toBase64());
}

// A kept value in the clear; a value an older version kept unwrapped is
// taken as it is.
QString unwrap(const QString& key, const QString& kept)
{
    if (!kept.startsWith(QLatin1String(kWrapPrefix)))
        return kept;
    const QByteArray sealed = QByteArray::fromBase64(kept.mid(3).toLatin1());
    const QByteArray installKey = installationKey(false);
    // The shortest sealed value is 8 nonce bytes plus 4 marker bytes, 12 in all.
    if (installKey.isEmpty() || sealed.size() < kNonceBytes + 4) {
        ZLOG_WARN() << "secret not readable:" << key;
        return QString();
    }
    const QByteArray nonce = sealed.left(kNonceBytes);
    const QByteArray body = sealed.mid(kNonceBytes);
    const QByteArray plain = xorWith(body, counterStream(installKey, nonce, body.size()));
    // Counter mode yields bytes under any key, so the marker is what shows that the key fits.
    if (!plain.startsWith(kMagic)) {
        ZLOG_WARN() << "secret not readable:" << key;
        return QString();
    }
    return QString::fromUtf8(plain.mid(4));
}

} // namespace

QString ZSecretStore::filePath()
{
    if (!gPathOverride.isEmpty())
        return gPathOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/TolvarNote/secrets.json");
}

void ZSecretStore::setFilePath(const QString& path)
{
    gPathOverride = path;
}

QString ZSecretStore::read(const QString& key)
{
    return unwrap(key, readAll().value(key).toString());
}

bool ZSecretStore::write(const QString& key, const QString& value)
{
    QJsonObject values = readAll();
    if (value.isEmpty()) {
        if (!values.contains(key))
            return true;
        values.remove(key);
    } else {
        const QString kept = values.value(key).toString();
        // An equal value already sealed needs no write; one kept unwrapped falls through and is
        // sealed now, even when unchanged.
        if (kept.startsWith(QLatin1String(kWrapPrefix)) && unwrap(key, kept) == value)
            return true;
        const QString wrapped = wrap(value);
        if (wrapped.isEmpty()) {
            ZLOG_WARN() << "secret store key not made:" << keyPath();
            return false;
        }
        values.insert(key, wrapped);
    }
    return writeAll(values);
}

bool ZSecretStore::remove(const QString& key)
{
    return write(key, QString());
}

QString ZSecretStore::takeFromSettings(QSettings& settings, const QString& key)
{
    const QString clear = settings.value(key).toString();
    if (clear.isEmpty())
        return read(key);
    // The clear value leaves the settings only after the store has it; on failure it stays, and
    // the next call tries the move again.
    if (!write(key, clear))
        return clear;
    settings.remove(key);
    settings.sync();
    ZLOG_INFO() << "moved out of Settings.ini:" << key;
    return clear;
}
