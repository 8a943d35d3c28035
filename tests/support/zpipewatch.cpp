#include "zpipewatch.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

ZPipeWatch::ZPipeWatch(const QString& path) : m_path(QFile::encodeName(path))
{
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify >= 0)
        m_watch = ::inotify_add_watch(m_notify, m_path.constData(), IN_OPEN);
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            // Opening the writing end without waiting succeeds only while
            // someone holds the reading end.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

ZPipeWatch::~ZPipeWatch()
{
    m_stop.store(true);
    m_thread.join();
    if (m_notify >= 0)
        ::close(m_notify);
}

bool ZPipeWatch::read()
{
    // The thread's own opening of the writing end happens only while a
    // reader holds the pipe, so any opening at all means a reader. A pipe
    // replaced by a file of its name (renamed over it) was not opened.
    alignas(struct inotify_event) char events[4096];
    ssize_t size = 0;
    while (m_notify >= 0 && (size = ::read(m_notify, events, sizeof(events))) > 0) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            if (event->mask & IN_OPEN)
                m_opened = true;
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
    return m_opened;
}
