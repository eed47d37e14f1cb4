// The run's progress as a bar on a terminal: windows done of total, rate, time left.
#pragma once

#include "engine/DenoiseEngine.h"

#include <chrono>
#include <cstdio>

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
