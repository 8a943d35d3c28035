#ifndef ZPIPEWATCH_H
#define ZPIPEWATCH_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// Watches a named pipe for readers. Every opening of the pipe is seen
// (through inotify), however briefly the pipe is held, so a road that opens
// it even for a moment is caught every time. A thread meanwhile opens the
// writing end whenever someone holds the reading end and closes it again,
// so a reader blocked on the pipe gets to its end and a failing test cannot
// hang.
class ZPipeWatch
{
public:
    explicit ZPipeWatch(const QString& path);
    ~ZPipeWatch();
    ZPipeWatch(const ZPipeWatch&) = delete;
    ZPipeWatch& operator=(const ZPipeWatch&) = delete;

    // Whether the watch is set up.
    bool isValid() const { return m_notify >= 0 && m_watch >= 0; }
    // Whether anyone opened the pipe since the watch began.
    bool read();

private:
    const QByteArray m_path;
    int m_notify = -1;
    int m_watch = -1;
    bool m_opened = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

#endif
