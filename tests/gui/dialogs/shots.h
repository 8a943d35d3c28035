#ifndef SHOTS_H
#define SHOTS_H

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QtTest>

// With TOLVARNOTE_SHOT_DIR set (tools/screenshots.sh), a test keeps a
// picture of a window it built there for review.
inline void saveShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    if (!widget->isVisible()) {
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            return;
    }
    QTest::qWait(300);
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

#endif
