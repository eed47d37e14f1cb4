#include "ProgressBar.h"

#include <string>

namespace {

constexpr int kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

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

}  // namespace

void ProgressBar::ShowWindowTotal(int32_t, int32_t steps)
{
    m_total = steps;
    m_start = m_lastDraw = std::chrono::steady_clock::now();
}

void ProgressBar::ShowCurrent(int32_t step)
{
    // The step shown is the one under way; the bar counts the ones finished.
    m_done = step > 0 ? step - 1 : 0;
    if (!m_enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (m_drawn && now - m_lastDraw < kRedrawInterval)
        return;
    m_lastDraw = now;
    Draw();
}

void ProgressBar::Finish(bool complete)
{
    if (!m_enabled || !m_drawn)
        return;
    if (complete)
        m_done = m_total;
    Draw();
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
}

void ProgressBar::Draw()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double fraction = m_total > 0 ? static_cast<double>(m_done) / m_total : 1.0;
    const int filled = static_cast<int>(fraction * kBarCells);
    const std::string bar = std::string(filled, '#') + std::string(kBarCells - filled, '.');
    const double rate = elapsed > 0 ? m_done / elapsed : 0.0;
    const std::string left = rate > 0 ? Clock((m_total - m_done) / rate) + " left" : "--:-- left";
    std::fprintf(m_stream, "\r[%s] %d/%d windows  %.0f/s  %s  ", bar.c_str(), m_done, m_total, rate, left.c_str());
    std::fflush(m_stream);
    m_drawn = true;
}
