// The program as a user gets it: installed into a prefix that is read-only
// and moved afterwards, and the build's application folder copied elsewhere
// with and without its portable marker. Each time the real launcher starts
// on a fresh home folder, its window maps, the example store is unpacked and
// Settings.ini written where they belong, and every library and plug-in it
// loads comes from its own tree.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kBuildDir = QStringLiteral(TOLVARNOTE_BUILD_DIR);
const QString kCMake = QStringLiteral(TOLVARNOTE_CMAKE_COMMAND);

// Every file and folder below root with its size and time, to tell that
// nothing was written there.
QStringList snapshot(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(
                       info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

// The program's own libraries and plug-ins mapped into a process.
QStringList ownLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        const QString name = QFileInfo(path).fileName();
        const bool own = name.startsWith(QLatin1String("libTolvar")) || name.startsWith(QLatin1String("libzcs"))
                         || path.contains(QLatin1String("/Extensions/"));
        if (own && !paths.contains(path))
            paths << path;
    }
    return paths;
}

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether this process can make a read-only bind mount of its own (root in
// a private mount namespace); a user who is not root is kept out by the
// permissions instead.
bool canMountReadOnly()
{
    return geteuid() == 0 && run(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")});
}

} // namespace

class TestZInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installedReadOnlyAndMoved();
    void copiedFolder_data();
    void copiedFolder();

private:
    struct Started {
        bool mapped = false;
        QStringList libraries;
    };
    // Starts the launcher on a fresh home folder, waits for its window, the
    // example store and the plug-ins, then stops it. With readOnly, the
    // folder tree is read-only for the launcher.
    Started start(const QString& launcher, const QString& home, const QString& readOnly = QString());
    static QString configFolder(const QString& home) { return home + QStringLiteral("/.config/TolvarNote"); }
    static QString dataFolder(const QString& home) { return home + QStringLiteral("/.local/share/TolvarNote"); }

    QString m_root;
    QTemporaryDir* m_dir = nullptr;
};

void TestZInstall::initTestCase()
{
    if (!QFileInfo::exists(kBuildDir + QStringLiteral("/app/tolvarnote")))
        QSKIP("launcher not built");
    // Beside the build, so that copies can be hard links.
    m_dir = new QTemporaryDir(kBuildDir + QStringLiteral("/tst_zinstall-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

void TestZInstall::cleanupTestCase()
{
    delete m_dir;
}

TestZInstall::Started TestZInstall::start(const QString& launcher, const QString& home, const QString& readOnly)
{
    Started started;
    const QString runtime = home + QStringLiteral("/run");
    if (!QDir().mkpath(runtime))
        return started;
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TOLVARNOTE_LOG_LEVEL"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!readOnly.isEmpty() && canMountReadOnly()) {
        // The same process becomes the launcher after the mount.
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$2\""),
                       QStringLiteral("sh"), readOnly, launcher});
    } else {
        if (!readOnly.isEmpty())
            run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), readOnly});
        process.start(launcher, QStringList());
    }
    if (!process.waitForStarted())
        return started;
    const qint64 pid = process.processId();

    // The window maps.
    QElapsedTimer clock;
    clock.start();
    while (!started.mapped && clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        QString windows;
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(pid)},
            &windows);
        started.mapped = !windows.trimmed().isEmpty();
        if (!started.mapped)
            QTest::qWait(100);
    }
    // The example store is recorded in the settings once it is open, and
    // the extensions load soon after.
    const QString settings = QFileInfo::exists(QFileInfo(launcher).path() + QStringLiteral("/portable"))
        ? QFileInfo(launcher).path() + QStringLiteral("/Settings.ini")
        : configFolder(home) + QStringLiteral("/Settings.ini");
    auto exampleRecorded = [&settings]() {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("example/index.zns");
    };
    auto pluginsLoaded = [&started, pid]() {
        started.libraries = ownLibraries(pid);
        return started.libraries.filter(QStringLiteral("/Extensions/")).size() >= 3;
    };
    while (clock.elapsed() < 30000 && process.state() == QProcess::Running && !(exampleRecorded() && pluginsLoaded()))
        QTest::qWait(100);

    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!readOnly.isEmpty() && !canMountReadOnly())
        run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), readOnly});
    return started;
}

void TestZInstall::installedReadOnlyAndMoved()
{
    const QString prefix = m_root + QStringLiteral("/prefix");
    QString output;
    QVERIFY2(run(kCMake, {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"), prefix}, &output),
             qPrintable(output));

    // The layout of an installed program, without the build's marker.
    for (const char* path :
         {"bin/tolvarnote", "lib/tolvarnote/libTolvarNoteCore.so", "lib/tolvarnote/libzcsbox.so",
          "lib/tolvarnote/Extensions/zbox/libzbox.so", "lib/tolvarnote/Extensions/zbox/extension.json",
          "share/tolvarnote/assets/example.zip", "share/tolvarnote/icons/silk/index.theme", "share/tolvarnote/themes",
          "share/applications/tolvarnote.desktop", "share/icons/hicolor/48x48/apps/tolvarnote.png"})
        QVERIFY2(QFileInfo::exists(prefix + QLatin1Char('/') + QLatin1String(path)), path);
    QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/bin/portable")));
    QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/lib/tolvarnote/libTolvarTestSupport.so")));

    // Read-only, on a fresh home folder: everything the program writes goes
    // to the user's folders, nothing into the prefix.
    const QStringList before = snapshot(prefix);
    const QString home = m_root + QStringLiteral("/home-installed");
    const Started first = start(prefix + QStringLiteral("/bin/tolvarnote"), home, prefix);
    QVERIFY(first.mapped);
    QVERIFY(QFileInfo::exists(dataFolder(home) + QStringLiteral("/example/index.zns")));
    QVERIFY(QFileInfo::exists(configFolder(home) + QStringLiteral("/Settings.ini")));
    QVERIFY(QFileInfo::exists(dataFolder(home) + QStringLiteral("/logs/tolvarnote.log")));
    QCOMPARE(snapshot(prefix), before);
    QVERIFY2(!first.libraries.isEmpty(), "no library of the program mapped");
    for (const QString& library : first.libraries)
        QVERIFY2(library.startsWith(prefix + QLatin1Char('/')), qPrintable(library));

    // Moved elsewhere, it still finds its parts.
    const QString moved = m_root + QStringLiteral("/moved");
    QVERIFY(QDir().rename(prefix, moved));
    const QString home2 = m_root + QStringLiteral("/home-moved");
    const Started second = start(moved + QStringLiteral("/bin/tolvarnote"), home2, moved);
    QVERIFY(second.mapped);
    QVERIFY(QFileInfo::exists(dataFolder(home2) + QStringLiteral("/example/index.zns")));
    QVERIFY(second.libraries.filter(QStringLiteral("/Extensions/")).size() >= 3);
    for (const QString& library : second.libraries)
        QVERIFY2(library.startsWith(moved + QLatin1Char('/')), qPrintable(library));
}

void TestZInstall::copiedFolder_data()
{
    QTest::addColumn<bool>("portable");
    QTest::newRow("portable") << true;
    QTest::newRow("no marker") << false;
}

// The build's application folder copied elsewhere loads its libraries and
// plug-ins from the copy; it writes beside the launcher only when marked
// portable.
void TestZInstall::copiedFolder()
{
    QFETCH(bool, portable);
    const QString copy = m_root + (portable ? QStringLiteral("/copy-portable") : QStringLiteral("/copy"));
    QVERIFY(QDir().mkpath(copy));
    QStringList parts;
    const QString app = kBuildDir + QStringLiteral("/app");
    for (const QFileInfo& info : QDir(app).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = info.fileName();
        if (name.endsWith(QLatin1String(".so")) || name == QLatin1String("tolvarnote") || name == QLatin1String("assets")
            || name == QLatin1String("icons") || name == QLatin1String("Extensions")
            || (portable && name == QLatin1String("portable")))
            parts << info.filePath();
    }
    // Hard links where the file system allows them: quick, and nothing is
    // written into the files themselves.
    if (!run(QStringLiteral("cp"), QStringList{QStringLiteral("-al")} << parts << copy))
        QVERIFY(run(QStringLiteral("cp"), QStringList{QStringLiteral("-a")} << parts << copy));
    QCOMPARE(QFileInfo::exists(copy + QStringLiteral("/portable")), portable);

    const QString home = copy + QStringLiteral("-home");
    const Started started = start(copy + QStringLiteral("/tolvarnote"), home);
    QVERIFY(started.mapped);
    QVERIFY(started.libraries.filter(QStringLiteral("/Extensions/")).size() >= 3);
    for (const QString& library : started.libraries)
        QVERIFY2(library.startsWith(copy + QLatin1Char('/')), qPrintable(library));

    const QString writes = portable ? copy : dataFolder(home);
    const QString settings = portable ? copy : configFolder(home);
    QVERIFY(QFileInfo::exists(writes + QStringLiteral("/example/index.zns")));
    QVERIFY(QFileInfo::exists(writes + QStringLiteral("/logs/tolvarnote.log")));
    QVERIFY(QFileInfo::exists(settings + QStringLiteral("/Settings.ini")));
    QCOMPARE(QFileInfo::exists(configFolder(home) + QStringLiteral("/Settings.ini")), !portable);
    QCOMPARE(QFileInfo::exists(copy + QStringLiteral("/Settings.ini")), portable);
    QCOMPARE(QFileInfo::exists(copy + QStringLiteral("/example")), portable);
}

QTEST_MAIN(TestZInstall)
#include "tst_zinstall_x11.moc"
