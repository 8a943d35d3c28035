// Previews of a generated store of 1,000 notes, rendered as the preview
// dialog does (regeneration on), offscreen. Prints the time per note and the
// peak memory beside a floor: reading the same bodies without rendering.
#include "benchstore.h"

#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zthumbnaildialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

// Generates a store in a temporary folder and passes over its notes twice: first reading each
// body, then having the thumbnail dialog render them all. The first pass gives the floor in ms per
// note, printed beside the rendering time. The exit code is 0 when each note's icon file exists
// afterwards, 2 when some do not, and 1 when the store could not be made or opened.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    ZAppSettings::setAppDirPath(dir.path());
    TolvarNoteData::init();
    const int notes = 1000;
    const QString file = dir.path() + QStringLiteral("/bench/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    if (!generateStore(file, notes, out))
        return 1;
    ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
    if (!store || !store->loadDb()) {
        out << "store not opened\n";
        return 1;
    }

    // The floor: every body read as the renderer reads it.
    QElapsedTimer floorTimer;
    floorTimer.start();
    qint64 characters = 0;
    for (ZNote* note : store->fetchNoteList())
        characters += note->getContent(true).size();
    const double floorMs = double(floorTimer.nsecsElapsed()) / 1e6 / notes;

    // Read after the floor pass: a process's peak never falls, so a later reading shows growth
    // only beyond what those reads already took.
    const long before = peakResidentKb();
    ZThumbnailDialog::setStartDelay(0);
    ZThumbnailDialog dialog(store, true, nullptr);
    QEventLoop loop;
    // Connected before storeThumbnail is called, so the signal cannot be missed. Nothing else here
    // ends the loop, so loop.exec() returns only once thumbnailsDone has arrived.
    QObject::connect(&dialog, &ZThumbnailDialog::thumbnailsDone, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    dialog.storeThumbnail(store);
    loop.exec();
    const double perNote = double(timer.nsecsElapsed()) / 1e6 / notes;
    const long after = peakResidentKb();

    int pictures = 0;
    for (ZNote* note : store->fetchNoteList())
        pictures += QFileInfo::exists(note->getIconFile()) ? 1 : 0;
    out << "previews of " << notes << " notes (" << pictures << " written, " << characters / 1024 << " K chars)\n";
    out << QStringLiteral("preview per note").leftJustified(26) << QString::number(perNote, 'f', 2).rightJustified(9)
        << " ms   floor (body read) " << QString::number(floorMs, 'f', 3) << " ms\n";
    out << QStringLiteral("peak memory").leftJustified(26) << QString::number(after / 1024.0, 'f', 1).rightJustified(9)
        << " MB   before rendering " << QString::number(before / 1024.0, 'f', 1) << " MB\n";
    ZNoteSession::getInstance()->closeStore(store);
    return pictures == notes ? 0 : 2;
}
