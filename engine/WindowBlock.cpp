#include "WindowBlock.h"

#include "WindowGeometry.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kPlainBlockSteps = 4;
// Beyond this a block only costs memory (at W = 4096, two sides of 2 x 128 windows of 64 KB).
constexpr int32_t kMaxBlockSteps = 128;
// With a batch, a block of narrower windows holds as many samples as one of this width: the library's
// rounds, the hand-offs to the reader and writer and the writes are paid per block, and with as many
// steps W = 16 took 1.55 times the wall time of W = 1024 per sample.
constexpr int32_t kBlockSamplesWidth = 1024;

int32_t BlockSteps(const QwEntryPoints& library, int32_t width)
{
    if (!library.batch) return kPlainBlockSteps;
    const int32_t windows = std::max(1, library.batch->batchSize());
    const int32_t steps = (windows + 1) / 2;
    const int32_t batchSteps = std::clamp((steps + kPlainBlockSteps - 1) / kPlainBlockSteps * kPlainBlockSteps,
                                          kPlainBlockSteps, kMaxBlockSteps);
    return batchSteps * std::max(1, kBlockSamplesWidth / std::max(width, 1));
}

}  // namespace

CWindowBlock::CWindowBlock(const QwEntryPoints& library, const DenoiseSettings& settings, IMessagePump& pump)
    : m_library(library), m_settings(settings), m_pump(pump), m_steps(BlockSteps(library, settings.nWindowWidth))
{}

void CWindowBlock::FitRun(int64_t steps)
{
    const int64_t fours = (std::max<int64_t>(steps, 1) + kPlainBlockSteps - 1) / kPlainBlockSteps * kPlainBlockSteps;
    m_steps = static_cast<int32_t>(std::min<int64_t>(m_steps, fours));
}

bool CWindowBlock::Allocate()
{
    const int32_t N = WindowGeometry::ForWidth(m_settings.nWindowWidth).windowLength;
    // Uncleared: Copy writes each window whole before the library sees it, and a run of one block never
    // touches the other side (a 0.1 s file: 87 of its 1034 page faults).
    if (!m_windows.Allocate(static_cast<size_t>(4) * m_steps * N, false)) return false;
    for (int side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < m_steps; ++i) {
            m_firsts[side].push_back(m_windows.get() + static_cast<size_t>((2 * side) * m_steps + i) * N);
            m_seconds[side].push_back(m_windows.get() + static_cast<size_t>((2 * side + 1) * m_steps + i) * N);
        }
    }
    if (!m_previousTail.Allocate(WindowGeometry::ForWidth(m_settings.nWindowWidth).hop)) return false;
    m_batch.reserve(2 * m_steps);
    m_batchSteps.reserve(2 * m_steps);
    return m_work1.Allocate(N) && m_work2.Allocate(2 * N) && m_work3.Allocate(N) && m_work4.Allocate(N);
}

namespace {

void CopyStep(const WindowGeometry& g, const float* stream, int32_t i, float* first, float* second)
{
    // At width 1024, step 2 has its first window at sample 2048 and its second at 2560, each 4096
    // long.
    const float* windowStart = stream + g.width * i;
    std::copy(windowStart, windowStart + g.windowLength, first);
    std::copy(windowStart + g.hop, windowStart + g.hop + g.windowLength, second);
}

}  // namespace

void CWindowBlock::Copy(const float* stream, int32_t i)
{
    CopyStep(WindowGeometry::ForWidth(m_settings.nWindowWidth), stream, i, First(i), Second(i));
}

void CWindowBlock::CopyAhead(const float* stream)
{
    const WindowGeometry g = WindowGeometry::ForWidth(m_settings.nWindowWidth);
    const int next = 1 - m_side;
    for (int32_t i = 0; i < m_steps; ++i) CopyStep(g, stream, i, m_firsts[next][i], m_seconds[next][i]);
}

const float* CWindowBlock::PreviousTail(int side, int32_t i) const
{
    return i == 0 ? m_previousTail.get()
                  : Second(side, i - 1) + 4 * WindowGeometry::ForWidth(m_settings.nWindowWidth).hop;
}

void CWindowBlock::DenoiseStep(int32_t i, int32_t step)
{
    const int32_t N = WindowGeometry::ForWidth(m_settings.nWindowWidth).windowLength;
    for (float* window : {First(i), Second(i)}) {
        m_library.denoiseWindow(window, m_settings.nWindowLog2 + 2, static_cast<float>(m_settings.dEnergyThreshold),
                                static_cast<float>(m_settings.dEntropyRatio), m_settings.nBellReachLog2,
                                static_cast<float>(m_settings.dEntropy), m_library.cost, step, m_settings.nFreqShifts,
                                1, m_work1.get(), m_work2.get(), m_work3.get(), m_work4.get());
        // Gives the next call a zeroed fourth buffer, as Allocate gave the first.
        std::fill(m_work4.get(), m_work4.get() + N, 0.0f);
        m_pump.DispatchOne();
    }
}

bool CWindowBlock::DenoiseBlock(int32_t steps, int32_t firstStep, const QwNoiseProfile* noise, bool lastSecond)
{
    m_batch.clear();
    m_batchSteps.clear();
    for (int32_t i = 0; i < steps; ++i) {
        m_batch.push_back(First(i));
        m_batchSteps.push_back(firstStep + i);
        if (i + 1 == steps && !lastSecond) break;
        m_batch.push_back(Second(i));
        m_batchSteps.push_back(firstStep + i);
    }
    const int32_t done = m_library.batch->denoiseWindows(
        m_batch.data(), m_batchSteps.data(), static_cast<int32_t>(m_batch.size()), m_settings.nWindowLog2 + 2,
        static_cast<float>(m_settings.dEnergyThreshold), static_cast<float>(m_settings.dEntropyRatio),
        m_settings.nBellReachLog2, static_cast<float>(m_settings.dEntropy), m_library.cost, m_settings.nFreqShifts,
        noise, m_work1.get());
    for (size_t k = 0; k < m_batch.size(); ++k) m_pump.DispatchOne();
    return done == 1;
}

void CWindowBlock::KeepTail(int side, int32_t steps)
{
    const float* tail = PreviousTail(side, steps);
    std::copy(tail, tail + WindowGeometry::ForWidth(m_settings.nWindowWidth).hop, m_previousTail.get());
}
