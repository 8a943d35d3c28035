/*
 * Sends ZUrlOpener's requests into this object's list until the destructor clears the back end.
 */
#include "zrecordingurlopener.h"

ZRecordingUrlOpener::ZRecordingUrlOpener()
{
    ZUrlOpener::setBackend([this](const QUrl& url) {
        opened << url;
        return answer;
    });
}

ZRecordingUrlOpener::~ZRecordingUrlOpener()
{
    ZUrlOpener::setBackend({});
}
