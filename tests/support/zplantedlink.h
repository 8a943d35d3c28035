#ifndef ZPLANTEDLINK_H
#define ZPLANTEDLINK_H

#include <QByteArray>
#include <QString>

// A link planted where the code under test writes a file of its own,
// leading nowhere or to a file of the user's. The code must put its own
// file in the link's place and leave what the link leads to as it was:
// neither made nor written.
//
//     QFETCH(bool, toFile);
//     const ZPlantedLink link(placeWritten, besideIt, toFile);
//     QVERIFY(link.plant());
//     ... the write ...
//     QVERIFY(!QFileInfo(placeWritten).isSymLink());
//     link.checkOutsideUntouched();
class ZPlantedLink
{
public:
    // The rows of a test over such a link: the bool column "toFile" (the
    // link leads to a file of the user's; else nowhere), with the rows
    // "leading nowhere" and "leading to a file".
    static void addRows();

    // A link at `path` leading to `outside`, which with toFile is a file of
    // the user's holding userBytes.
    ZPlantedLink(const QString& path, const QString& outside, bool toFile,
                 const QByteArray& userBytes = QByteArrayLiteral("the user's own file\n"));

    // Removes what stands at either name, makes the user's file (with
    // toFile) and the link; false (with a warning naming the step) when a
    // step failed.
    bool plant() const;
    // What the link leads to is as it was: the user's file byte for byte,
    // or still nothing. Checked with QtTest.
    void checkOutsideUntouched() const;

private:
    QString m_path;
    QString m_outside;
    bool m_toFile;
    QByteArray m_userBytes;
};

#endif
