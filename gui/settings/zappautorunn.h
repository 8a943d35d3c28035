#ifndef ZAPPAUTORUNN_H
#define ZAPPAUTORUNN_H

#include "tolvarnotegui_global.h"

#include <QObject>

// Starts the program when the user logs in, through a desktop entry in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart). Key app.autorun records whether the entry exists.
class TOLVARNOTEGUI_EXPORT ZAppAutoRunn : public QObject
{
    Q_OBJECT
public:
    explicit ZAppAutoRunn(QObject* parent = nullptr);
    ~ZAppAutoRunn() override;

    // The desktop entry's path; empty when no configuration folder is known.
    static QString linkPath();
    // True writes (or replaces) the entry for this program, false removes it;
    // false when that failed (the old entry, if any, stays as it was).
    static bool setAutoRun(bool on);
    // Whether the entry exists; recorded in app.autorun when that differs.
    static bool isAutoRun();
    // The entry's text for a program path: the Exec line quoted as the
    // desktop entry format asks, with no arguments.
    static QByteArray entryText(const QString& program);
    // The program the entry starts; tests set their own, empty restores
    // the running executable.
    static void setProgramPath(const QString& path);
};

#endif
