// The three entry points: argument checks, the run state kept in work buffer 1, the cross-fade.
#include "qwcore/qwcore.h"

#include "qwcore/Denoiser.h"
#include "qwcore/Kernels.h"
#include "qwcore/Mark.h"
#include "qwcore/NoiseFloor.h"
#include "qwcore/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Work buffer 1, word 0: the number of ordinal 1 calls made in this run (zero when the run starts).
uint32_t takeCallIndex(float* work1) {
    uint32_t calls;
    std::memcpy(&calls, work1, sizeof calls);
    const uint32_t next = calls == UINT32_MAX ? calls : calls + 1;
    std::memcpy(work1, &next, sizeof next);
    return calls;
}

// The parameters' range is 0..1; NaN takes the default.
float unitRange(float v, float fallback) { return std::isnan(v) ? fallback : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

extern "C" {

int32_t qwDenoiseWindow(float* window, int32_t log2Length, float energyThreshold, float entropyRatio,
                        int32_t bellReachLog2, float entropy, QwCostFunction cost, int32_t step,
                        const int16_t* freqShifts, int32_t /*one*/, float* work1, float* /*work2*/,
                        float* /*work3*/, float* /*work4*/) {
    if (!window || !work1 || log2Length < 6 || log2Length > 14) return 0;
    const int n = 1 << log2Length;
    const bool lead = takeCallIndex(work1) == 0 && step == 0;
    float* mark = window + 3 * n / 8 - 1;
    int32_t result = 1;
    try {
        qw::DenoiseSettings set;
        set.energyThreshold = unitRange(energyThreshold, 0.0001f);
        set.entropyRatio = unitRange(entropyRatio, 0.7f);
        set.cost = {cost ? cost : qwCost, unitRange(entropy, 0.5f), set.energyThreshold};
        if (freqShifts) {
            set.shiftCount = std::clamp<int>(freqShifts[10], 1, qw::kMaxShifts);
            for (int i = 0; i < set.shiftCount; ++i) set.shifts[i] = freqShifts[i];
        }
        qw::WorkspaceLease workspace(n, std::clamp(bellReachLog2, 2, log2Length));
        std::unique_lock<std::mutex> poolUse(qw::sharedPoolUseLock(), std::try_to_lock);
        qw::ThreadPool* pool = poolUse.owns_lock() ? &qw::sharedPool() : nullptr;
        const float sigma = qw::updateNoiseFloor(work1, n, workspace->survey(window, pool));
        workspace->denoise(window, set, sigma, pool);
    } catch (...) {
        result = 0;  // out of memory: the window passes unchanged
    }
    qw::setLeadMark(mark, lead);
    return result;
}

float qwCost(const float* c, int32_t count, float energy, float entropy, float energyThreshold) {
    if (!c || count <= 0 || !(energy > 0.0f)) return 0.0f;
    if (entropy <= 0.0f) return static_cast<float>(qw::countSquaresAbove(c, count, energyThreshold * energy));
    if (entropy == 1.0f) return qw::sumAbs(c, count) / std::sqrt(energy);
    if (entropy == 0.5f) return qw::sumSqrtAbs(c, count) / std::sqrt(std::sqrt(energy));
    const float half = 0.5f * entropy;
    const float inv = 1.0f / energy;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) sum += std::pow(c[i] * c[i] * inv, half);
    return sum;
}

// Core weights, with B the half bell and H = 4B: 0 on [0, B), bell^2 rising on [B, 3B), 1 on [3B, 5B),
// the mirror falling on [5B, 7B), 0 on [7B, 8B). Two cores H apart sum to one; the run's first window,
// which nothing overlaps before it, keeps weight 1 up to 3B.
int32_t qwFinishWindow(float* core, int32_t halfBell, const float* bellCentre) {
    if (!core || !bellCentre || halfBell <= 0) return 0;
    const int b = halfBell;
    const float* bell = bellCentre - b;  // the table's first entry
    const bool lead = qw::hasLeadMark(core - 1);
    for (int k = 0; k < b; ++k) core[k] = lead ? core[k] : 0.0f;
    for (int i = 0; i < 2 * b; ++i) {
        const float w = lead ? 1.0f : bell[i] * bell[i];
        core[b + i] *= w;
    }
    for (int i = 0; i < 2 * b; ++i) {
        const float v = bell[2 * b - 1 - i];
        core[5 * b + i] *= v * v;
    }
    for (int k = 7 * b; k < 8 * b; ++k) core[k] = 0.0f;
    return 1;
}

int32_t qwSetThreadCount(int32_t threads) { return qw::setSharedPoolThreads(threads); }

const QwEntryPoints* qwEntryPoints() {
    static const QwEntryPoints table{qwDenoiseWindow, qwCost, qwFinishWindow};
    return &table;
}
}
