/*
 * Runs jobs one by one on a thread kept from the first Start until destruction. m_job is both the
 * handover and the busy mark: Start sets it, Work clears it after the run, and Wait blocks until
 * it is empty.
 */
#include "BackgroundJob.h"

#include <utility>

CBackgroundJob::~CBackgroundJob()
{
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_change.notify_all();
    m_thread.join();
}

void CBackgroundJob::Start(std::function<void()> job)
{
    Wait();
    if (!m_thread.joinable()) m_thread = std::thread([this] { Work(); });
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_job = std::move(job);
    }
    m_change.notify_all();
}

void CBackgroundJob::Wait()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_change.wait(guard, [&] { return !m_job; });
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
}

void CBackgroundJob::Work()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_change.wait(guard, [&] { return m_job || m_stopping; });
        // A job already handed over still runs when stopping.
        if (!m_job) return;
        // Unlocked so that other threads can wait meanwhile.
        guard.unlock();
        std::exception_ptr error;
        try {
            m_job();
        } catch (...) {
            error = std::current_exception();
        }
        guard.lock();
        m_error = error;
        m_job = nullptr;
        m_change.notify_all();
    }
}
