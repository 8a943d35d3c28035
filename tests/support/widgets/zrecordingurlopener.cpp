#include "zrecordingurlopener.h"

ZRecordingUrlOpener::ZRecordingUrlOpener()
{
    ZUrlOpener::setBackend([this](const QUrl& url) {
        opened << url;
        return true;
    });
}

ZRecordingUrlOpener::~ZRecordingUrlOpener()
{
    ZUrlOpener::setBackend({});
}
