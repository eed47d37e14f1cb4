#include "qwcore/Denoiser.h"

#include "qwcore/Kernels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace qw {

struct WindowDenoiser::Slot {
    explicit Slot(const TreeGeometry& g)
        : x(g.n), r(g.n), coefs(g.n), pilot(g.n), out(g.n),
          treeX(static_cast<size_t>(g.levels) * g.n), treeR(static_cast<size_t>(g.levels) * g.n), scratch(g.n) {
        leaves.reserve(g.segments(g.levels - 1));
        basis.best.reserve((size_t{1} << g.levels) - 1);
        basis.keep.reserve((size_t{1} << g.levels) - 1);
    }
    std::vector<float> x, r, coefs, pilot, out;  // out: this shift's estimate, rolled back
    std::vector<float> treeX, treeR;
    Dct4Scratch scratch;
    std::vector<Leaf> leaves;
    BasisScratch basis;
};

WindowDenoiser::WindowDenoiser(int n, int bellReachLog2)
    : g_(n, bellReachLog2), noiseFolded_(n), noiseCoefs_(n), noiseMagnitudes_(n / 2),
      noiseScratch_(std::make_unique<Dct4Scratch>(n)), pilot_(n), levelScratch_(n) {}

WindowDenoiser::~WindowDenoiser() = default;

namespace {

double energy(const float* x, int n) { return sumSquares(x, n); }

// to[i] = from[(i + shift) mod n]
void roll(const float* from, int n, int shift, float* to) {
    std::copy(from + shift, from + n, to);
    std::copy(from, from + shift, to + (n - shift));
}

// to[(i + shift) mod n] = from[i]
void unroll(const float* from, int n, int shift, float* to) {
    std::copy(from, from + (n - shift), to + shift);
    std::copy(from + (n - shift), from + n, to);
}

}  // namespace

float WindowDenoiser::coreNoise(const float* window) {
    const int n = g_.n;
    const int finest = g_.levels - 1;
    const int len = g_.segmentLength(finest);
    const int first = (3 * n / 8) / len;
    const int last = (5 * n / 8 + len - 1) / len;  // one past the last segment meeting the core
    std::copy(window, window + n, noiseFolded_.begin());
    for (int m = first; m <= last; ++m) {
        const int a = (m * len) % n;
        if (m == last && a == (first * len) % n && m != first) break;  // the whole window: 0 is folded once
        fold(g_, noiseFolded_.data(), a);
    }
    const int count = last - first;
    noiseScratch_->run(g_.dct(finest, count), noiseFolded_.data() + first * len, noiseCoefs_.data());
    size_t used = 0;
    for (int s = 0; s < count; ++s) {
        const float* c = noiseCoefs_.data() + s * len;
        if (std::all_of(c, c + len, [](float v) { return v == 0.0f; })) continue;
        for (int k = len / 2; k < len; ++k) noiseMagnitudes_[used++] = std::fabs(c[k]);
    }
    if (used == 0) return 0.0f;
    auto mid = noiseMagnitudes_.begin() + used / 2;
    std::nth_element(noiseMagnitudes_.begin(), mid, noiseMagnitudes_.begin() + used);
    return *mid / 0.6745f;
}

float WindowDenoiser::windowLevel(const float* window) {
    const int n = g_.n;
    int run = 0;
    for (int i = 0; i < n; ++i) {
        run = window[i] == 0.0f ? run + 1 : 0;
        if (run == kZeroRun) return 0.0f;
    }
    std::copy(window, window + n, levelScratch_.begin());
    auto mid = levelScratch_.begin() + n / 2;
    std::nth_element(levelScratch_.begin(), mid, levelScratch_.end());
    return *mid;
}

void WindowDenoiser::extractPilot(Slot& s, const float* window, int shift, const DenoiseSettings& set,
                                  float sigma) {
    const int n = g_.n;
    roll(window, n, shift, s.x.data());
    analyse(g_, s.x.data(), s.treeX.data(), s.out.data(), s.scratch);
    const double total = energy(s.x.data(), n);

    // Move the coefficients above the extraction threshold from R to P while R, in its best basis, is
    // still more concentrated than noise. R starts as x, whose tree is treeX.
    const float* treeR = s.treeX.data();
    const float* r = s.x.data();
    const float cut = kExtractionDeviations * sigma;
    const double stopDimension = set.entropyRatio * kNoiseDimension * n;
    const bool loud = total > kLoudWindow * n * static_cast<double>(sigma) * sigma;
    bool extracted = false;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const double left = energy(r, n);
        if (left <= set.energyThreshold * total) break;
        bestBasis(g_, treeR, static_cast<float>(left), set.cost, s.leaves, s.basis);
        gatherLeaves(g_, treeR, s.leaves, s.coefs.data());
        if (!(pass == 0 && loud) && theoreticalDimension(s.coefs.data(), n) >= stopDimension) break;
        int moved = 0;
        for (int i = 0; i < n; ++i) {
            const bool big = std::fabs(s.coefs[i]) > cut;
            moved += big;
            s.coefs[i] = big ? s.coefs[i] : 0.0f;
        }
        if (moved == 0) break;
        synthesise(g_, s.leaves, s.coefs.data(), s.coefs.data(), s.scratch);
        if (!extracted) std::copy(s.x.begin(), s.x.end(), s.r.begin());
        for (int i = 0; i < n; ++i) s.r[i] -= s.coefs[i];
        if (pass + 1 < kMaxPasses) analyse(g_, s.r.data(), s.treeR.data(), s.out.data(), s.scratch);
        treeR = s.treeR.data();
        r = s.r.data();
        extracted = true;
    }
    // P = x - R, rolled back.
    if (!extracted) {
        std::fill(s.out.begin(), s.out.end(), 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i) s.coefs[i] = s.x[i] - s.r[i];
    unroll(s.coefs.data(), n, shift, s.out.data());
}

void WindowDenoiser::wiener(Slot& s, const float* pilot, int shift, const DenoiseSettings& set, float sigma) {
    const int n = g_.n;
    roll(pilot, n, shift, s.r.data());
    const double pilotEnergy = energy(s.r.data(), n);
    if (!(pilotEnergy > 0.0)) {
        std::fill(s.out.begin(), s.out.end(), 0.0f);
        return;
    }
    analyse(g_, s.r.data(), s.treeR.data(), s.out.data(), s.scratch);
    bestBasis(g_, s.treeR.data(), static_cast<float>(pilotEnergy), set.cost, s.leaves, s.basis);
    gatherLeaves(g_, s.treeX.data(), s.leaves, s.coefs.data());
    gatherLeaves(g_, s.treeR.data(), s.leaves, s.pilot.data());
    const float noise = sigma * sigma;
    for (int i = 0; i < n; ++i) {
        const float p = s.pilot[i] * s.pilot[i];
        const float sum = p + noise;
        s.coefs[i] = sum > 0.0f ? s.coefs[i] * (p / sum) : 0.0f;  // both underflow on values near 1e-20
    }
    synthesise(g_, s.leaves, s.coefs.data(), s.x.data(), s.scratch);
    unroll(s.x.data(), n, shift, s.out.data());
}

void WindowDenoiser::denoise(float* window, const DenoiseSettings& set, float sigma, ThreadPool* pool) {
    const int n = g_.n;
    if (!(sigma > 0.0f) || !(energy(window, n) > 0.0)) return;
    const int count = std::clamp(set.shiftCount, 1, kMaxShifts);
    while (static_cast<int>(slots_.size()) < count) slots_.push_back(std::make_unique<Slot>(g_));
    int shifts[kMaxShifts];
    for (int i = 0; i < count; ++i) shifts[i] = ((set.shifts[i] % n) + n) % n;
    auto runAll = [&](const std::function<void(int)>& task) {
        if (pool) {
            pool->run(count, task);
        } else {
            for (int i = 0; i < count; ++i) task(i);
        }
    };
    // Averages the shifts' outputs in shift order, so that the result is the same whichever thread made
    // each of them.
    auto average = [&](float* to) {
        const float scale = 1.0f / count;
        for (int i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < count; ++k) sum += slots_[k]->out[i];
            to[i] = sum * scale;
        }
    };
    // The DCT-IV has no constant basis function: an offset spreads over many coefficients, so the
    // window's level is taken out first and given back to the estimate whole.
    const float level = windowLevel(window);
    if (level != 0.0f) {
        for (int i = 0; i < n; ++i) window[i] -= level;
    }
    runAll([&](int i) { extractPilot(*slots_[i], window, shifts[i], set, sigma); });
    // The pilot is spin-cycled too: each shift's Wiener stage takes the average of the shifts' pilots.
    average(pilot_.data());
    runAll([&](int i) { wiener(*slots_[i], pilot_.data(), shifts[i], set, sigma); });
    average(window);
    if (level != 0.0f) {
        for (int i = 0; i < n; ++i) window[i] += level;
    }
}

namespace {

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::map<int, std::vector<std::unique_ptr<WindowDenoiser>>>& registry() {
    static std::map<int, std::vector<std::unique_ptr<WindowDenoiser>>> idle;
    return idle;
}

}  // namespace

WorkspaceLease::WorkspaceLease(int n, int bellReachLog2) : key_(n * 64 + bellReachLog2) {
    {
        std::lock_guard<std::mutex> guard(registryLock());
        auto& idle = registry()[key_];
        if (!idle.empty()) {
            denoiser_ = std::move(idle.back());
            idle.pop_back();
        }
    }
    if (!denoiser_) denoiser_ = std::make_unique<WindowDenoiser>(n, bellReachLog2);
}

WorkspaceLease::~WorkspaceLease() {
    std::lock_guard<std::mutex> guard(registryLock());
    registry()[key_].push_back(std::move(denoiser_));
}

}  // namespace qw
