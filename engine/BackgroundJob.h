// One job at a time on a thread of its own, for the engine's file work beside the library's.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class CBackgroundJob {
public:
    CBackgroundJob() = default;
    // Waits for a job under way; its exception, if any, is dropped.
    ~CBackgroundJob();
    CBackgroundJob(const CBackgroundJob&) = delete;
    CBackgroundJob& operator=(const CBackgroundJob&) = delete;

    // Waits for the previous job (rethrowing what it threw, and then starting nothing), then runs job
    // on the thread, which is started on first use.
    void Start(std::function<void()> job);
    // Until no job is under way; rethrows what the last one threw (once).
    void Wait();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_change;
    std::function<void()> m_job;  // handed over and not yet finished
    bool m_stopping = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};
