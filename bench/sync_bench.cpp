// Synchronisation benchmark: two copies of a store bound to one directory
// storage. Copy A gets N new notes and publishes them; copy B takes them.
// Then A edits a tenth of them and both sync again. For each sync it prints
// the wall time and the storage requests by kind. Last, a store of M notes
// is uploaded whole to the local Box fake by a provider that has resolved
// nothing yet, with the requests the fake received.
//
//   sync_bench [--notes N] [--body BYTES] [--box-notes M]
#include "boxfullupload.h"
#include "zappsettings.h"
#include "zdircloudstorage.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Tallies the recorded calls by the text before their first space. A call with no space is counted
// under its whole text.
QMap<QString, int> requestsByKind(const ZDirCloudStorage& storage)
{
    QMap<QString, int> kinds;
    for (const QString& call : storage.calls())
        ++kinds[call.section(QLatin1Char(' '), 0, 0)];
    return kinds;
}

// Prints one line for the sync just run, then empties the storage's call record. The next report
// on the same storage therefore counts only the calls made since this one.
void report(QTextStream& out, const QString& what, qint64 msecs, ZDirCloudStorage& storage)
{
    const QMap<QString, int> kinds = requestsByKind(storage);
    int total = 0;
    QStringList parts;
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        total += it.value();
        QString kind = it.key();
        // The prefix is seven letters long, so "requestUpload" is printed as "Upload". Kinds
        // without the prefix keep their name.
        if (kind.startsWith(QLatin1String("request")))
            kind = kind.mid(7);
        parts << QStringLiteral("%1 %2").arg(kind).arg(it.value());
    }
    // The width of -28 pads the label on the right, which lines up the figures of successive
    // reports.
    out << QStringLiteral("%1: %2 ms, %3 requests (%4)\n").arg(what, -28).arg(msecs).arg(total).arg(parts.join(", "));
    out.flush();
    storage.clearCalls();
}

// Returns true only if the run reports success and the number of notes in the cloud equals the
// number asked for.
bool boxFullUpload(QTextStream& out, const QString& dir, int notes)
{
    BoxFake fake;
    // The hosts are known only once the fake exists, and they go into the settings before either
    // provider is constructed.
    ZAppSettings::setQuickValue(QStringLiteral("box.webUrl"), fake.web().toString());
    ZAppSettings::setQuickValue(QStringLiteral("box.apiUrl"), fake.api().toString());
    ZAppSettings::setQuickValue(QStringLiteral("box.uploadUrl"), fake.upload().toString());
    ZAppSettings::setQuickValue(QStringLiteral("box.clientId"), QLatin1String(BoxFake::clientId()));
    ZAppSettings::setQuickValue(QStringLiteral("box.clientSecret"), QLatin1String(BoxFake::clientSecret()));
    // Each call asks the fake for a token pair, so binder and uploader are each given the result
    // of a request of their own.
    auto authorised = [&fake](ZCSBox* box) {
        const QPair<QString, QString> tokens = fake.issueTokens();
        box->setUserToken(tokens.first);
        box->setUserRefreshToken(tokens.second);
    };
    ZCSBox binder;
    ZCSBox uploader;
    authorised(&binder);
    authorised(&uploader);
    const BoxFullUpload run = BoxFullUpload::run(&fake, &binder, &uploader, dir + QStringLiteral("/copies"), notes,
                                                 true, 600000);
    out << QStringLiteral("%1: %2 ms, %3 requests (listings %4, uploads %5)\n")
               .arg(QStringLiteral("Box fake, full upload of %1").arg(notes), -28)
               .arg(run.msecs)
               .arg(run.requests)
               .arg(run.listings)
               .arg(run.uploads);
    const bool ok = run.ok && run.notesInCloud == notes;
    out << (ok ? "box upload complete\n" : "box upload incomplete\n");
    return ok;
}

} // namespace

// Exits with 0 only if every sync ended, the copies are equal and the Box upload is complete.
// Failed setup or a note that cannot be added ends the run with 1 at once.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int notes = 1000;
    int body = 2000;
    int boxNotes = 2000;
    const QStringList args = app.arguments();
    // The bound keeps args.at(i + 1) in range, so an option given last without a value is ignored
    // and its default stays.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--notes"))
            notes = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--body"))
            body = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--box-notes"))
            boxNotes = args.at(i + 1).toInt();
    }
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);
    QTextStream out(stdout);

    // Declared ahead of the scenario and the storages, so it is destroyed after them and the
    // directory outlives the objects working in it.
    QTemporaryDir dir;
    // The Box provider reads its hosts from the settings: those of this run only.
    ZAppSettings::setAppDirPath(dir.path());
    ZSyncScenario scenario(dir.filePath(QStringLiteral("copies")));
    // Both storages work on the same "cloud" directory, which is how B gets to see what A
    // publishes. As separate objects they have their own call records, so each side is reported by
    // itself.
    ZDirCloudStorage forA(dir.filePath(QStringLiteral("cloud")));
    ZDirCloudStorage forB(dir.filePath(QStringLiteral("cloud")));
    if (!scenario.ok() || !scenario.bind(&forA, &forB)) {
        out << "setup failed\n";
        return 1;
    }
    // Drops what setup recorded on A's storage, so that it is not counted in A's first report.
    forA.clearCalls();
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();

    QElapsedTimer clock;
    clock.start();
    // The body option sets only the filler's length. The markup and the note's number come on top,
    // hence the "~" in the printed size.
    const QString filler(body, QLatin1Char('x'));
    QStringList uids;
    for (int i = 0; i < notes; ++i) {
        ZNote* note = scenario.addNote(a, QStringLiteral("note %1").arg(i),
                                       QStringLiteral("<p>%1 %2</p>").arg(i).arg(filler));
        if (!note) {
            out << "note " << i << " failed\n";
            return 1;
        }
        uids << note->getUid();
    }
    out << QStringLiteral("sync_bench: %1 notes of ~%2 bytes written in %3 ms\n").arg(notes).arg(body).arg(clock.elapsed());

    bool synced = true;
    // Runs and reports one sync. scenario.sync() stands left of &&, so it is still called after an
    // earlier sync has failed, and synced stays false from the first failure on.
    auto step = [&](const QString& what, ZNoteStore* store, ZDirCloudStorage& storage) {
        QElapsedTimer timer;
        timer.start();
        synced = scenario.sync(store, 600000) && synced;
        report(out, what, timer.elapsed(), storage);
    };
    step(QStringLiteral("A publishes %1 new notes").arg(notes), a, forA);
    step(QStringLiteral("B takes them"), b, forB);
    // With 1000 notes this gives 100 edits, with 25 it gives 2, and with fewer than 10 it is still
    // 1.
    const int edits = qMax(1, notes / 10);
    // The edits are spread over the store by taking every tenth note in order of creation: with
    // 1000 notes, the indexes 0, 10, 20 and so on up to 990. No note is edited twice.
    for (int i = 0; i < edits; ++i)
        scenario.editNote(a, uids.at(i * 10 % uids.size()), QStringLiteral("<p>edited %1</p>").arg(i));
    step(QStringLiteral("A publishes %1 edits").arg(edits), a, forA);
    step(QStringLiteral("B takes them"), b, forB);
    // B is already up to date here, so this line shows what a sync costs when there is nothing to
    // transfer.
    step(QStringLiteral("B, nothing new"), b, forB);

    const QStringList differences = scenario.differences();
    bool ok = synced && differences.isEmpty();
    out << (ok ? "copies equal\n" : "copies differ or a sync did not end\n");
    for (const QString& line : differences.mid(0, 10))
        out << "  " << line << "\n";
    // The upload stands left of && so that it runs and prints its figures even when the copies
    // differ.
    return boxFullUpload(out, dir.filePath(QStringLiteral("box")), boxNotes) && ok ? 0 : 1;
}
