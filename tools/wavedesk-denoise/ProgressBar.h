// The run's progress as a bar on a terminal: windows done of total, rate, time left.
#pragma once

#include "engine/DenoiseEngine.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class ProgressBar : public IDenoiseProgress {
public:
    // Draws on stream only when enabled (callers pass whether it is a terminal and not --quiet).
    ProgressBar(std::FILE* stream, bool enabled) : m_stream(stream), m_enabled(enabled) {}

    void ShowWindowTotal(int32_t windows, int32_t steps) override;
    void ShowCurrent(int32_t step) override;
    // Ends the bar's line, once drawn; a complete run shows the bar full.
    void Finish(bool complete);

private:
    void Draw();

    std::FILE* m_stream;
    bool m_enabled;
    bool m_drawn = false;
    int32_t m_total = 0;
    int32_t m_done = 0;
    std::chrono::steady_clock::time_point m_start, m_lastDraw;
};

// A batch's progress as one bar on a terminal: files finished of total, the share of the batch done
// (each file weighted by its size), time left. Every file's run reports through its own File sink,
// from whichever thread runs it.
class BatchProgress {
public:
    class File : public IDenoiseProgress {
    public:
        File(BatchProgress& batch, size_t index) : m_batch(batch), m_index(index) {}
        void ShowWindowTotal(int32_t windows, int32_t steps) override;
        void ShowCurrent(int32_t step) override;

    private:
        BatchProgress& m_batch;
        size_t m_index;
        int32_t m_steps = 0;
    };

    // Draws on stream only when enabled; weights are the files' sizes in the batch's order.
    BatchProgress(std::FILE* stream, bool enabled, std::vector<double> weights);

    // The file is finished, done or failed.
    void FileFinished(size_t index);
    // Prints a line (a file's failure) above the bar, which is drawn again below it.
    void Say(const std::string& line);
    // Ends the bar's line, once drawn.
    void Finish();

private:
    void Set(size_t index, double fraction);
    void Draw();  // with m_lock held

    std::FILE* m_stream;
    bool m_enabled;
    bool m_drawn = false;
    std::mutex m_lock;
    std::vector<double> m_weights, m_fractions;
    double m_totalWeight = 0;
    size_t m_finished = 0;
    std::chrono::steady_clock::time_point m_start, m_lastDraw;
};
