/*
 * Plants a symbolic link where a test's code will write, and afterwards checks the place it leads
 * to. The same two cases, with and without a file there, run through addRows(), plant() and
 * checkOutsideUntouched().
 */
#include "zplantedlink.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

void ZPlantedLink::addRows()
{
    QTest::addColumn<bool>("toFile"); // the link leads to a file of the user's; else nowhere
    QTest::newRow("leading nowhere") << false;
    QTest::newRow("leading to a file") << true;
}

ZPlantedLink::ZPlantedLink(const QString& path, const QString& outside, bool toFile, const QByteArray& userBytes)
    : m_path(path), m_outside(outside), m_toFile(toFile), m_userBytes(userBytes)
{
}

bool ZPlantedLink::plant() const
{
    QFile::remove(m_outside);
    // Removes a link itself, not its target; QFile::link() fails when the name is taken.
    QFile::remove(m_path);
    if (m_toFile) {
        QFile file(m_outside);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_userBytes) != m_userBytes.size()) {
            qWarning().noquote() << "the user's file was not written:" << m_outside;
            return false;
        }
    }
    // A symbolic link can be made without its target existing, which gives the row "leading
    // nowhere".
    if (!QFile::link(m_outside, m_path)) {
        qWarning().noquote() << "no link made at" << m_path;
        return false;
    }
    return true;
}

void ZPlantedLink::checkOutsideUntouched() const
{
    if (m_toFile) {
        QFile file(m_outside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_userBytes);
    } else {
        QVERIFY(!QFileInfo::exists(m_outside));
    }
}
