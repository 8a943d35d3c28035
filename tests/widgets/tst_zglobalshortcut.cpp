/*
 * Checks when a global shortcut takes its key combination from the backend and when it gives it
 * back. The backend is a fake that lists its registrations, can refuse them and simulates presses,
 * so the tests need no real key grab. It is set through a static call and shared by the shortcuts
 * of a test, so init must install it before the first one is made. The shortcuts are locals and
 * are destroyed before cleanup runs, while the backend they unregister from still exists.
 */
#include "zfakeshortcutbackend.h"
#include "zglobalshortcut.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

class TestZGlobalShortcut : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registersOnSet();
    void activatedOnlyWhileEnabled();
    void slotsByName();
    void unregisteredOnDestruction();
    void replacingReleasesTheOldKey();
    void failureReported();
    void oneHolderPerCombination();
    void emptySequence();
    void nullBackendOffscreen();

private:
    ZFakeShortcutBackend* m_fake = nullptr;
};

void TestZGlobalShortcut::init()
{
    m_fake = new ZFakeShortcutBackend;
    ZGlobalShortcut::setBackend(m_fake);
}

void TestZGlobalShortcut::cleanup()
{
    // Detached before the delete, so the shared backend pointer does not outlive the object. The
    // test keeps ownership of the fake.
    ZGlobalShortcut::setBackend(nullptr);
    delete m_fake;
    m_fake = nullptr;
}

void TestZGlobalShortcut::registersOnSet()
{
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    QVERIFY(shortcut.isEnabled());
    QCOMPARE(shortcut.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    // Constructing with a sequence registers it at once. Comparing the whole list also shows that
    // nothing else was taken.
    QCOMPARE(m_fake->registered(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+N"))});

    ZGlobalShortcut later;
    QVERIFY(later.shortcut().isEmpty());
    QVERIFY(later.setShortcut(QKeySequence(QStringLiteral("Meta+Shift+F5"))));
    QVERIFY(m_fake->isRegistered(QKeySequence(QStringLiteral("Meta+Shift+F5"))));
}

void TestZGlobalShortcut::activatedOnlyWhileEnabled()
{
    const QKeySequence keys(QStringLiteral("Ctrl+Alt+Q"));
    ZGlobalShortcut shortcut(keys);
    QSignalSpy spy(&shortcut, &ZGlobalShortcut::activated);

    QVERIFY(m_fake->press(keys));
    QCOMPARE(spy.count(), 1);
    // press returns whether some shortcut holds the combination; sharing a key and one modifier is
    // not enough.
    QVERIFY(!m_fake->press(QKeySequence(QStringLiteral("Ctrl+Q"))));
    QCOMPARE(spy.count(), 1);

    shortcut.setDisabled();
    QVERIFY(!shortcut.isEnabled());
    QVERIFY(!m_fake->isRegistered(keys)); // the key goes back to the desktop
    QVERIFY(!m_fake->press(keys));
    QCOMPARE(spy.count(), 1);

    shortcut.setEnabled();
    QVERIFY(m_fake->isRegistered(keys));
    QVERIFY(m_fake->press(keys));
    QCOMPARE(spy.count(), 2);

    // The argument inverts the call, so setEnabled(false) and setDisabled(false) must act as each
    // other's opposite.
    shortcut.setEnabled(false);
    QVERIFY(!m_fake->isRegistered(keys));
    shortcut.setDisabled(false);
    QVERIFY(shortcut.isEnabled());
    QVERIFY(m_fake->isRegistered(keys));
}

// For a slot with a default argument moc lists a signature with it and one without. Lookup by name
// has to find both forms, which string-based connections also rely on.
void TestZGlobalShortcut::slotsByName()
{
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    QVERIFY(QMetaObject::invokeMethod(&shortcut, "setDisabled"));
    QVERIFY(!shortcut.isEnabled());
    QVERIFY(QMetaObject::invokeMethod(&shortcut, "setEnabled"));
    QVERIFY(shortcut.isEnabled());
    QVERIFY(QMetaObject::invokeMethod(&shortcut, "setEnabled", Q_ARG(bool, false)));
    QVERIFY(!shortcut.isEnabled());
    QVERIFY(QMetaObject::invokeMethod(&shortcut, "setDisabled", Q_ARG(bool, false)));
    QVERIFY(shortcut.isEnabled());
}

void TestZGlobalShortcut::unregisteredOnDestruction()
{
    const QKeySequence keys(QStringLiteral("Ctrl+Shift+H"));
    {
        ZGlobalShortcut shortcut(keys);
        QVERIFY(m_fake->isRegistered(keys));
    }
    QVERIFY(m_fake->registered().isEmpty());
    // The combination is free again for a new shortcut.
    ZGlobalShortcut again(keys);
    QVERIFY(m_fake->isRegistered(keys));
}

void TestZGlobalShortcut::replacingReleasesTheOldKey()
{
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+1")));
    QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+2"))));
    QCOMPARE(m_fake->registered(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+2"))});

    // While disabled the new key is only remembered, and taken on enabling.
    shortcut.setEnabled(false);
    // The result is true although nothing is registered yet, so while disabled it does not mean
    // the key was obtained.
    QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+3"))));
    QVERIFY(m_fake->registered().isEmpty());
    shortcut.setEnabled(true);
    QCOMPARE(m_fake->registered(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+3"))});
}

void TestZGlobalShortcut::failureReported()
{
    m_fake->setRefusing(true);
    ZGlobalShortcut shortcut;
    QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+X"))));
    QVERIFY(m_fake->registered().isEmpty());
    // The key is kept; a later enabling tries again.
    QCOMPARE(shortcut.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+X")));
    m_fake->setRefusing(false);
    // Switching off and on makes the shortcut register the key it kept from the refused attempt.
    shortcut.setEnabled(false);
    shortcut.setEnabled(true);
    QVERIFY(m_fake->isRegistered(QKeySequence(QStringLiteral("Ctrl+Alt+X"))));
}

void TestZGlobalShortcut::oneHolderPerCombination()
{
    const QKeySequence keys(QStringLiteral("Alt+F12"));
    ZGlobalShortcut first(keys);
    ZGlobalShortcut second;
    // The first holder wins: the second is refused, and the press below reaches only the first.
    QVERIFY(!second.setShortcut(keys));
    QSignalSpy firstSpy(&first, &ZGlobalShortcut::activated);
    QSignalSpy secondSpy(&second, &ZGlobalShortcut::activated);
    QVERIFY(m_fake->press(keys));
    QCOMPARE(firstSpy.count(), 1);
    QCOMPARE(secondSpy.count(), 0);
    // Destroying the refused one leaves the holder registered.
    {
        ZGlobalShortcut third;
        // Refused as well. Its destructor must not unregister a combination that belongs to
        // another shortcut.
        third.setShortcut(keys);
    }
    QVERIFY(m_fake->isRegistered(keys));
}

void TestZGlobalShortcut::emptySequence()
{
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    // The result is false, yet the call has an effect: the old sequence is dropped and its key
    // released. Enabling with an empty sequence then registers nothing.
    QVERIFY(!shortcut.setShortcut(QKeySequence()));
    QVERIFY(shortcut.shortcut().isEmpty());
    QVERIFY(m_fake->registered().isEmpty());
    shortcut.setEnabled(false);
    shortcut.setEnabled(true);
    QVERIFY(m_fake->registered().isEmpty());
}

void TestZGlobalShortcut::nullBackendOffscreen()
{
    ZGlobalShortcut::setBackend(nullptr);
    // The test has to be run on Qt's offscreen platform; on another one it stops here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ZGlobalShortcut shortcut;
    QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+N"))));
    // Enabled is the wanted state, not proof of a registration: it stays true although the key
    // could not be taken.
    QVERIFY(shortcut.isEnabled());
    shortcut.setEnabled(false);
    shortcut.setEnabled(true);
}

QTEST_MAIN(TestZGlobalShortcut)
#include "tst_zglobalshortcut.moc"
