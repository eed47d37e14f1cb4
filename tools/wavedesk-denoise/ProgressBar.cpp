/*
 * Draws progress on one terminal line, rewritten in place after a carriage return, for a single
 * run or for a batch. Steps that arrive are stored first and drawn at most once per redraw
 * interval, so frequent reports stay cheap. In a batch, each File turns its run's steps into a
 * fraction and passes it to the shared BatchProgress, whose lock guards both the numbers and the
 * stream.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Rounds to the nearest second: 75.4 gives "1:15" and 3725 gives "1:02:05".
std::string Clock(double seconds)
{
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// The fraction must lie from 0 to 1, or one of the two lengths would be negative; 0.5 gives 15 of
// each character.
std::string Cells(double fraction)
{
    const int filled = static_cast<int>(fraction * kBarCells);
    return std::string(filled, '#') + std::string(kBarCells - filled, '.');
}

}  // namespace

void ProgressBar::ShowWindowTotal(int32_t, int32_t steps)
{
    m_total = steps;
    // The rate is measured from here, so time spent before the total is known does not count.
    m_start = m_lastDraw = std::chrono::steady_clock::now();
}

void ProgressBar::ShowCurrent(int32_t step)
{
    // The step shown is the one under way; the bar counts the ones finished.
    m_done = step > 0 ? step - 1 : 0;
    if (!m_enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (m_drawn && now - m_lastDraw < kRedrawInterval) return;
    m_lastDraw = now;
    Draw();
}

void ProgressBar::Finish(bool complete)
{
    // Without a drawn bar there is no line to end.
    if (!m_enabled || !m_drawn) return;
    if (complete) m_done = m_total;
    Draw();
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
}

void ProgressBar::Draw()
{
    // With 50 of 200 windows done in 10 s the rate is 5/s, and the other 150 give "0:30 left".
    // Before a window is finished the rate is 0 and no time is shown.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double fraction = m_total > 0 ? static_cast<double>(m_done) / m_total : 1.0;
    const std::string bar = Cells(fraction);
    const double rate = elapsed > 0 ? m_done / elapsed : 0.0;
    const std::string left = rate > 0 ? Clock((m_total - m_done) / rate) + " left" : "--:-- left";
    // The trailing blanks cover what a slightly longer previous line left behind.
    std::fprintf(m_stream, "\r[%s] %d/%d windows  %.0f/s  %s  ", bar.c_str(), m_done, m_total, rate, left.c_str());
    std::fflush(m_stream);
    m_drawn = true;
}

void BatchProgress::File::ShowWindowTotal(int32_t, int32_t steps) { m_steps = steps; }

void BatchProgress::File::ShowCurrent(int32_t step)
{
    // Step 3 of 10 means two are finished, 0.2 of the file. Steps before the total is known are
    // ignored, which avoids a division by zero.
    if (m_steps > 0 && step > 0) m_batch.Set(m_index, static_cast<double>(step - 1) / m_steps);
}

BatchProgress::BatchProgress(std::FILE* stream, bool enabled, std::vector<double> weights)
    : m_stream(stream), m_enabled(enabled), m_weights(std::move(weights)), m_fractions(m_weights.size(), 0.0),
      m_start(std::chrono::steady_clock::now())
{
    // An unreadable file has size 0; a weight of at least 1 lets it still move the bar.
    for (double& w : m_weights) m_totalWeight += w = std::max(w, 1.0);
}

void BatchProgress::Set(size_t index, double fraction)
{
    std::lock_guard guard(m_lock);
    m_fractions[index] = fraction;
    const auto now = std::chrono::steady_clock::now();
    if (m_enabled && (!m_drawn || now - m_lastDraw >= kRedrawInterval)) Draw();
}

void BatchProgress::FileFinished(size_t index)
{
    // A failed file counts as a full 1.0 too, so the bar can reach its end. This draw skips the
    // interval check.
    std::lock_guard guard(m_lock);
    m_fractions[index] = 1.0;
    ++m_finished;
    if (m_enabled) Draw();
}

void BatchProgress::Say(const std::string& line)
{
    std::lock_guard guard(m_lock);
    // Clears the bar's line first. With the bar disabled m_drawn stays false and the plain line is
    // still printed.
    std::fprintf(m_stream, "%s%s\n", m_drawn ? "\r\033[K" : "", line.c_str());
    if (m_drawn) Draw();
    std::fflush(m_stream);
}

void BatchProgress::Finish()
{
    std::lock_guard guard(m_lock);
    if (!m_enabled || !m_drawn) return;
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
}

void BatchProgress::Draw()
{
    m_lastDraw = std::chrono::steady_clock::now();
    double done = 0;
    // Weights 300 and 100 at fractions 0.5 and 1 give 250 of 400, or 0.625; after 50 s that leaves
    // 30 s.
    for (size_t i = 0; i < m_weights.size(); ++i) done += m_weights[i] * m_fractions[i];
    const double fraction = m_totalWeight > 0 ? done / m_totalWeight : 1.0;
    const double elapsed = std::chrono::duration<double>(m_lastDraw - m_start).count();
    // The first per cent says too little of the rate to promise a time.
    const std::string left = fraction >= 0.01 ? Clock(elapsed * (1 - fraction) / fraction) + " left" : "--:-- left";
    std::fprintf(m_stream, "\r[%s] %zu/%zu files  %3.0f%%  %s  ", Cells(fraction).c_str(), m_finished, m_weights.size(),
                 100 * fraction, left.c_str());
    std::fflush(m_stream);
    m_drawn = true;
}
