// Category, tag and template scripts: running them in the session's script
// engine, and the record of scripts the user approved on this machine.
//
// Category and tag scripts travel with synchronised patches and downloaded
// stores and run with access to the whole program, so a script runs only
// once its exact text was approved here. Approvals are kept per store root
// id, as SHA-256 digests, in Settings.ini, which is not synchronised.
#include "znotestore.h"

#include "zappsettings.h"
#include "zlog.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotetag.h"
#include "zscriptrunner.h"

#include <QCryptographicHash>
#include <QScriptEngine>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>

#include <cstdarg>

namespace {

// Renaming this group would leave saved approvals unread, and their scripts would count as
// unapproved. Its keys are store root ids, each with a list of digests.
const char* const kApprovalGroup = "ApprovedScripts";

// Hashes the UTF-8 bytes of the text as it stands, so one added space gives another digest and
// needs a new approval. approveScript and isScriptApproved must both go through here for their
// digests to match.
QString scriptDigest(const QString& script)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Names the container a skipped script belongs to.
void warnUnapproved(QObject* object, const QList<QObject*>& args)
{
    // The first category or tag among the arguments is named and ends the search; the object
    // itself is named when there is neither.
    for (QObject* arg : args) {
        if (auto* category = qobject_cast<ZNoteCategory*>(arg)) {
            ZLOG_WARN() << "unapproved script skipped, category:" << category->getName()
                        << category->getUid();
            return;
        }
        if (auto* tag = qobject_cast<ZNoteTag*>(arg)) {
            ZLOG_WARN() << "unapproved script skipped, tag:" << tag->getName() << tag->getUid();
            return;
        }
    }
    ZLOG_WARN() << "unapproved script skipped:" << (object ? object->objectName() : QString());
}

} // namespace

// The number of pointers after count must equal count, as va_arg cannot check it; tagNote passes 1
// and the tag. True means that the script ran or, inside a write level, that it was queued, so a
// caller cannot rely on its effects yet.
bool ZNoteStore::applyScript(QString script, QObject* object, int count, ...)
{
    QList<QObject*> args;
    va_list ap;
    va_start(ap, count);
    for (int i = 0; i < count; ++i)
        args.append(va_arg(ap, QObject*));
    va_end(ap);

    // afterWriteLevel runs queued scripts without asking again, so this test has to come before
    // the queueing.
    if (!isScriptApproved(script)) {
        warnUnapproved(object, args);
        return false;
    }
    // The rows that led to the script can still be rolled back while a write level is open. The
    // script waits, marked with the depth it was held at.
    if (writeDepth() > 0) {
        HeldScript held;
        held.script = script;
        held.object = object;
        for (QObject* arg : qAsConst(args))
            held.args.append(arg);
        held.depth = writeDepth();
        m_heldScripts.append(held);
        return true;
    }
    return runScript(ZNoteSession::getInstance()->getScriptEngine(), script, object, args);
}

// Expects writeDepth() to give the depth that remains after the level ended. A script held at
// depth 2 moves to depth 1 when the inner level succeeds, and runs when the outer one brings the
// depth to 0. If either level fails, it is dropped.
void ZNoteStore::afterWriteLevel(bool ok)
{
    if (m_heldScripts.isEmpty())
        return;
    const int depth = writeDepth();
    // Runs backwards because removeAt shifts the entries behind the removed one.
    for (int i = m_heldScripts.size() - 1; i >= 0; --i) {
        HeldScript& held = m_heldScripts[i];
        // Entries at or below the remaining depth belong to levels still open, which decide about
        // them later.
        if (held.depth <= depth)
            continue;
        if (ok)
            held.depth = depth;
        else
            m_heldScripts.removeAt(i);
    }
    if (depth > 0)
        return;
    // Scripts may write and hold scripts of their own: those run after them.
    const QList<HeldScript> due = m_heldScripts;
    // Emptied before the loop, since a script that opens a write level can lead back into this
    // method, which would otherwise find the due scripts still listed and run them again.
    m_heldScripts.clear();
    for (const HeldScript& held : due) {
        QList<QObject*> args;
        // The arguments are positional, so one that has gone cannot just be left out: a single
        // null pointer cancels the whole script.
        bool gone = !held.object;
        for (const QPointer<QObject>& arg : held.args) {
            gone = gone || !arg;
            args.append(arg.data());
        }
        if (gone) {
            ZLOG_WARN() << "script not run, its object is gone";
            continue;
        }
        runScript(ZNoteSession::getInstance()->getScriptEngine(), held.script, held.object, args);
    }
}

// Works in two steps: evaluating the text yields a function value, which is then called with
// object as its this and args as its parameters.
bool ZNoteStore::runScript(QScriptEngine* engine, const QString& script, QObject* object,
                           const QList<QObject*>& args)
{
    if (!engine) {
        ZLOG_WARN() << " scriptEngine  invalid";
        return false;
    }
    ZScriptRunner* runner = ZScriptRunner::instance();
    QScriptValue fn = runner->evaluate(engine, script, QString(), 1);
    // Tested before validity, so that a stopped evaluation is not logged as an invalid script.
    if (runner->wasStopped())
        return false;
    if (!fn.isValid()) {
        ZLOG_WARN() << " script  invalid:" << script;
        return false;
    }
    // With QtOwnership the engine's garbage collector leaves the objects alone; script ownership
    // would let it delete notes or tags the program still uses.
    const QScriptValue thisObject = engine->newQObject(object, QScriptEngine::QtOwnership);
    QScriptValueList values;
    for (QObject* arg : args)
        values.append(engine->newQObject(arg, QScriptEngine::QtOwnership));
    const QScriptValue result = runner->call(engine, fn, thisObject, values);
    // A run stopped during the call counts as failed even if it left a value.
    return result.isValid() && !runner->wasStopped();
}

// Lists each unapproved text once, categories before tags: a script shared by three categories
// gives one entry, and one approval covers all three.
QStringList ZNoteStore::pendingScripts()
{
    QStringList result;
    QSet<QString> seen;
    QSqlQuery query(m_db);
    for (const char* sql : {"SELECT script FROM category WHERE script IS NOT NULL AND script != ''",
                            "SELECT script FROM tag WHERE script IS NOT NULL AND script != ''"}) {
        // A failed query leaves out its table only; the other one still contributes.
        if (!query.exec(QString::fromLatin1(sql)))
            continue;
        while (query.next()) {
            const QString script = query.value(0).toString();
            if (seen.contains(script))
                continue;
            // Recorded before the approval test, so an approved text that many rows share is
            // looked up in the settings file once.
            seen.insert(script);
            if (!isScriptApproved(script))
                result.append(script);
        }
    }
    return result;
}

// Approving a text twice is harmless and returns true again. Without a root id there is no key to
// file the digest under, so nothing is saved.
bool ZNoteStore::approveScript(const QString& script)
{
    const QString rootId = getSetting(QStringLiteral("root_id"));
    if (script.isEmpty() || rootId.isEmpty())
        return false;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kApprovalGroup));
    QStringList digests = settings.value(rootId).toStringList();
    const QString digest = scriptDigest(script);
    if (!digests.contains(digest)) {
        digests.append(digest);
        settings.setValue(rootId, digests);
    }
    settings.endGroup();
    // Forces the write now; without it status() could not yet report a file that cannot be
    // written.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        ZLOG_ERROR() << "script approval not saved:" << ZAppSettings::settingsFilePath();
        return false;
    }
    return true;
}

// Reads the settings anew on each call, so an approval counts at once. A store without a root id
// has no approved scripts.
bool ZNoteStore::isScriptApproved(const QString& script)
{
    const QString rootId = getSetting(QStringLiteral("root_id"));
    if (rootId.isEmpty())
        return false;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kApprovalGroup));
    const QStringList digests = settings.value(rootId).toStringList();
    settings.endGroup();
    return digests.contains(scriptDigest(script));
}
