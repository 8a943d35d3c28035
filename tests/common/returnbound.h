#ifndef RETURNBOUND_H
#define RETURNBOUND_H

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// While alive, watches over a call that must return: should it still run
// after ms (a bound far beyond the slowest machine), the test program ends
// with a failure naming what, so that a call that would never return fails
// the run instead of holding it.
class ReturnBound
{
public:
    ReturnBound(int ms, const char* what) : m_what(what)
    {
        m_watch = std::thread([this, ms]() {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_over.wait_for(lock, std::chrono::milliseconds(ms), [this]() { return m_returned; }))
                qFatal("%s did not return within %d ms", m_what, ms);
        });
    }
    ~ReturnBound()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_returned = true;
        }
        m_over.notify_one();
        m_watch.join();
    }
    ReturnBound(const ReturnBound&) = delete;
    ReturnBound& operator=(const ReturnBound&) = delete;

private:
    const char* m_what;
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_returned = false;
    std::thread m_watch;
};

#endif
