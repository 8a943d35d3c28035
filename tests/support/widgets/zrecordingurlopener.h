#ifndef ZRECORDINGURLOPENER_H
#define ZRECORDINGURLOPENER_H

#include "zurlopener.h"

#include <QList>
#include <QUrl>

// A back end for tests: records what would have been opened, for as long as
// it lives.
class ZRecordingUrlOpener
{
public:
    ZRecordingUrlOpener();
    ~ZRecordingUrlOpener();

    QList<QUrl> opened;
    // What the desktop answers: false as when no program opens the address.
    bool answer = true;
};

#endif
