// The three entry points: argument checks, the run state kept in work buffer 1, the cross-fade.
#include "qwcore/qwcore.h"

#include "qwcore/AdaptiveNoise.h"
#include "qwcore/Denoiser.h"
#include "qwcore/InOrder.h"
#include "qwcore/Kernels.h"
#include "qwcore/Mark.h"
#include "qwcore/NeighbourRuns.h"
#include "qwcore/NoiseFloor.h"
#include "qwcore/NoiseProfile.h"
#include "qwcore/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

qw::DenoiseSettings settingsOf(float energyThreshold, float entropyRatio, float entropy, QwCostFunction cost,
                               const int16_t* freqShifts) {
    qw::DenoiseSettings set;
    set.energyThreshold = unitRange(energyThreshold, 0.0001f);
    set.entropyRatio = unitRange(entropyRatio, 0.7f);
    set.cost = {cost ? cost : qwCost, unitRange(entropy, 0.5f), set.energyThreshold};
    if (freqShifts) {
        set.shiftCount = std::clamp<int>(freqShifts[10], 1, qw::kMaxShifts);
        for (int i = 0; i < set.shiftCount; ++i) set.shifts[i] = freqShifts[i];
    }
    return set;
}

bool usableLength(int32_t log2Length) { return log2Length >= 6 && log2Length <= 14; }

// A batch is worked through in chunks of 256 windows, or of this many samples where that is more (narrow
// windows): each chunk is one round of the pool, its surveys and then its windows.
constexpr int kBatchChunkSamples = 256 * 4096;

// Workers take the windows of their runs this many samples at a time (one window of 4096).
constexpr int kGrainSamples = 4096;

// A chunk wakes a worker for each this many of its samples (8 windows of 4096, about 2 ms on one
// thread), up to the pool's size: a 0.1 s file took 9 ms on one thread and 20 ms more on 15, which only
// started threads and workspaces.
constexpr int kSamplesPerWorker = 8 * 4096;

// Windows per batch call: several per thread, so that windows of unequal cost even out and the pool
// waits at fewer barriers (15 threads, 10-minute file: 8 against 4 6 % faster, 16 against 8 another
// 7 %, 32 no better than 16).
constexpr int kBatchWindowsPerThread = 16;

}  // namespace

// The profile handed out through the C interface: measured from a sample, or followed through the run.
struct QwNoiseProfile {
    std::unique_ptr<qw::NoiseProfile> sample;
    std::unique_ptr<qw::AdaptiveNoise> adaptive;

    bool finished() const { return sample ? sample->finished() : adaptive->finished(); }
    bool fits(int n, int reach) const {
        return sample ? sample->n() == n && sample->bellReachLog2() == reach
                      : adaptive->n() == n && adaptive->bellReachLog2() == reach;
    }
};

extern "C" {

int32_t qwDenoiseWindow(float* window, int32_t log2Length, float energyThreshold, float entropyRatio,
                        int32_t bellReachLog2, float entropy, QwCostFunction cost, int32_t step,
                        const int16_t* freqShifts, int32_t /*one*/, float* work1, float* /*work2*/, float* /*work3*/,
                        float* /*work4*/) {
    if (!window || !work1 || !usableLength(log2Length)) return 0;
    const int n = 1 << log2Length;
    const bool lead = takeCallIndex(work1) == 0 && step == 0;
    float* mark = window + 3 * n / 8 - 1;
    int32_t result = 1;
    try {
        const qw::DenoiseSettings set = settingsOf(energyThreshold, entropyRatio, entropy, cost, freqShifts);
        qw::WorkspaceLease workspace(n, std::clamp(bellReachLog2, 2, log2Length));
        std::unique_lock<std::mutex> poolUse(qw::sharedPoolUseLock(), std::try_to_lock);
        qw::ThreadPool* pool = poolUse.owns_lock() ? &qw::sharedPool() : nullptr;
        const qw::WindowDenoiser::Survey survey = workspace->survey(window, pool);
        const float sigma = qw::updateNoiseFloor(work1, n, survey.noise);
        workspace->denoise(window, set, sigma, survey, nullptr, pool);
    } catch (...) {
        result = 0;  // out of memory: the window passes unchanged
    }
    qw::setLeadMark(mark, lead);
    return result;
}

// The windows' surveys in parallel, the run's state (call count, noise floor) updated from them in
// window order as ordinal 1 would, and the windows in parallel, each whole on one thread with a
// workspace of its own, all in one round of the pool: the same bytes as one call after another.
int32_t qwDenoiseWindows(float* const* windows, const int32_t* steps, int32_t count, int32_t log2Length,
                         float energyThreshold, float entropyRatio, int32_t bellReachLog2, float entropy,
                         QwCostFunction cost, const int16_t* freqShifts, const QwNoiseProfile* noise, float* work1) {
    if (!windows || !steps || !work1 || count < 0 || !usableLength(log2Length)) return 0;
    if (std::any_of(windows, windows + count, [](const float* w) { return w == nullptr; })) return 0;
    const int n = 1 << log2Length;
    const int reach = std::clamp(bellReachLog2, 2, log2Length);
    if (noise && (!noise->finished() || !noise->fits(n, reach))) return 0;
    const qw::NoiseLevels* profile = noise ? noise->sample.get() : nullptr;
    const qw::AdaptiveNoise* adaptive = noise ? noise->adaptive.get() : nullptr;
    try {
        const qw::DenoiseSettings set = settingsOf(energyThreshold, entropyRatio, entropy, cost, freqShifts);
        std::unique_lock<std::mutex> poolUse(qw::sharedPoolUseLock(), std::try_to_lock);
        const int threads = poolUse.owns_lock() ? qw::sharedPoolThreads() : 1;
        auto runTasks = [&](int tasks, const std::function<void(int)>& task) {
            if (tasks > 1) {
                qw::sharedPool().run(tasks, task);
            } else {
                task(0);
            }
        };
        const int chunkWindows = std::max(256, kBatchChunkSamples / n);
        const int grain = std::max(1, kGrainSamples / n);
        std::vector<qw::WindowDenoiser::Survey> surveys(std::min(count, chunkWindows));
        std::vector<qw::NoiseFloorHistory::View> floors(surveys.size());
        std::vector<char> leads(surveys.size());
        std::vector<int64_t> indices(surveys.size());
        for (int first = 0; first < count; first += chunkWindows) {
            float* const* chunk = windows + first;
            const int size = std::min(chunkWindows, count - first);
            const int workers =
                static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(size) * n / kSamplesPerWorker, 1, threads));
            // Each worker surveys runs of neighbours, as a window's level is counted from the one before,
            // and then denoises runs of neighbours, each window once the surveys before it are recorded.
            // Only the recording is in window order; each window's quantile is taken with its window.
            qw::NoiseFloorHistory history(work1, n, size);
            qw::InOrder recorded(size, [&](int i) {
                indices[i] = takeCallIndex(work1);
                leads[i] = indices[i] == 0 && steps[first + i] == 0;
                floors[i] = history.record(surveys[i].noise);
            });
            qw::NeighbourRuns surveyRuns(size, workers, grain);
            qw::NeighbourRuns runs(size, workers, grain);
            runTasks(workers, [&](int w) {
                try {
                    qw::WorkspaceLease workspace(n, reach);
                    for (int i = surveyRuns.next(w); i >= 0; i = surveyRuns.next(w)) {
                        surveys[i] = workspace->survey(chunk[i], nullptr);
                        recorded.done(i);
                    }
                    qw::NoiseLevels followed;
                    if (adaptive) followed.shape(adaptive->geometry());
                    for (int i = runs.next(w); i >= 0; i = runs.next(w)) {
                        if (!recorded.waitTaken(i)) return;
                        if (adaptive) adaptive->levelsFor(indices[i], followed);
                        workspace->denoise(chunk[i], set, history.floor(floors[i]), surveys[i],
                                           adaptive ? &followed : profile, nullptr);
                    }
                } catch (...) {
                    recorded.abandon();
                    throw;
                }
            });
            for (int i = 0; i < size; ++i) qw::setLeadMark(chunk[i] + 3 * n / 8 - 1, leads[i] != 0);
        }
    } catch (...) {
        return 0;
    }
    return 1;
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
}

namespace {

int32_t batchSize() {
    std::lock_guard<std::mutex> guard(qw::sharedPoolUseLock());
    return kBatchWindowsPerThread * qw::sharedPoolThreads();
}

QwNoiseProfile* createNoiseProfile(int32_t log2Length, int32_t bellReachLog2) {
    if (!usableLength(log2Length)) return nullptr;
    try {
        auto sample = std::make_unique<qw::NoiseProfile>(1 << log2Length, std::clamp(bellReachLog2, 2, log2Length));
        return new QwNoiseProfile{std::move(sample), nullptr};
    } catch (...) {
        return nullptr;
    }
}

QwNoiseProfile* createAdaptiveNoise(int32_t log2Length, int32_t bellReachLog2) {
    if (!usableLength(log2Length)) return nullptr;
    try {
        auto adaptive = std::make_unique<qw::AdaptiveNoise>(1 << log2Length, std::clamp(bellReachLog2, 2, log2Length));
        return new QwNoiseProfile{nullptr, std::move(adaptive)};
    } catch (...) {
        return nullptr;
    }
}

int32_t addNoiseWindow(QwNoiseProfile* profile, const float* window) {
    if (!profile || !window || profile->finished()) return 0;
    try {
        if (profile->sample) {
            profile->sample->add(window);
        } else {
            profile->adaptive->add(window);
        }
    } catch (...) {
        return 0;
    }
    return 1;
}

int32_t finishNoiseProfile(QwNoiseProfile* profile) {
    if (!profile) return 0;
    try {
        return (profile->sample ? profile->sample->finish() : profile->adaptive->finish()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void destroyNoiseProfile(QwNoiseProfile* profile) { delete profile; }

}  // namespace

const QwEntryPoints* qwEntryPoints() {
    static const QwBatchEntryPoints batch{qwDenoiseWindows,    batchSize,          createNoiseProfile,
                                          addNoiseWindow,      finishNoiseProfile, qw::kMinNoiseWindows,
                                          destroyNoiseProfile, createAdaptiveNoise};
    static const QwEntryPoints table{qwDenoiseWindow, qwCost, qwFinishWindow, &batch};
    return &table;
}
