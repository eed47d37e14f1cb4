#include "qwcore/AdaptiveNoise.h"

#include "qwcore/Denoiser.h"
#include "qwcore/Kernels.h"
#include "qwcore/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <tuple>

namespace qw {

namespace {

// Smoothing of a band's power from one measured window to the next (half a window apart), forward
// and backward: about three measurements, a window and a half. Only for the levels measured whole:
// the finer levels' measurements are already running means, and smoothing them across windows kept
// their least from reaching a pause.
constexpr float kSmoothing = 0.7f;
// The minimum is taken over this many measured windows on each side: 512 windows of the run, about
// 6 s each way at width 1024 and 44.1 kHz (16 s at 16 kHz). A tone held for a second or two sets
// the minimum of a shorter span (the bench's chord in white noise at 10 dB: +6.2 dB at 0.75 s, +9.2
// at 6 s); noise that changes more slowly than that is followed.
constexpr int kSpan = 128;
// Measured windows this far apart share no sample, so their powers are independent over noise.
constexpr int kLag = 2;
// A band whose powers fluctuate less than this share of what noise alone makes is held up by a steady
// signal (a tone, a smooth signal well above the noise): at a band signal-to-noise ratio of 0 dB the
// fluctuation is about a quarter of the noise's.
constexpr float kSteady = 0.3f;
// Where a band's estimate is within this many of its spreads of the level's median band, the level's
// spectrum is not told apart from flat there and the median is taken (white noise).
constexpr float kFlatSpreads = 3.0f;
// The narrowest band, and the share of its first coefficient a band is wide beyond that: narrow where
// pink and brown noise fall steeply, wide where the spectrum is flat across many coefficients.
constexpr int kMinBand = 4;
constexpr int kBandPerCoefficient = 4;
// The median of chi-square with one degree of freedom: a window median's squared change over noise.
constexpr double kChiSquareMedian = 0.4549;

constexpr float kMissing = 0.0f;
// Levels whose segments are half a window or longer are measured whole through the taper; finer
// levels segment by segment (below).
constexpr int kTaperedLevels = 2;
// A finer level's measurement is the least mean of this many neighbouring segments over the window's
// middle half: a window of 4096 samples is 256 ms at 16 kHz, longer than the pauses between
// words, and a measure of whole windows found no pause in speech.
constexpr int kSegmentMean = 4;
// Windows are measured through a Hann taper: the transforms take a window as periodic, and a signal's
// jump at the wrap spread its power over every band of the coarse levels, where it passed for noise.
// The taper's mean square gives the power back.
constexpr double kTaperPower = 0.375;

// The powers smoothed where `smooth` (forward and backward, averaged), missing ones left at 0.
std::vector<float> smoothPowers(const std::vector<float>& p, bool smooth) {
    const int count = static_cast<int>(p.size());
    std::vector<float> smoothed(count, kMissing);
    if (!smooth) {
        for (int m = 0; m < count; ++m)
            if (p[m] > 0.0f) smoothed[m] = p[m];
        return smoothed;
    }
    // One exponential step; a missing power carries the last one on.
    const auto step = [](float f, float power) {
        if (!(power > 0.0f)) return f;
        return f > 0.0f ? kSmoothing * f + (1.0f - kSmoothing) * power : power;
    };
    std::vector<float> forward(count);
    float f = kMissing;
    for (int m = 0; m < count; ++m) forward[m] = f = step(f, p[m]);
    f = kMissing;
    for (int m = count - 1; m >= 0; --m) {
        f = step(f, p[m]);
        if (p[m] > 0.0f) smoothed[m] = 0.5f * (forward[m] + f);
    }
    return smoothed;
}

// The least smoothed power within kSpan of each window (0 where none was measured) and how many
// measurements it was taken over, and the mean squared log ratio of powers kLag apart within kSpan
// (NaN where there is no pair).
void track(const std::vector<float>& p, bool smooth, std::vector<float>& least, std::vector<int>& measured,
           std::vector<float>& fluctuation) {
    const int count = static_cast<int>(p.size());
    const std::vector<float> smoothed = smoothPowers(p, smooth);
    std::vector<double> sum(count + 1, 0.0);
    std::vector<int> pairs(count + 1, 0);
    for (int m = 0; m < count; ++m) {
        const bool pair = m >= kLag && p[m] > 0.0f && p[m - kLag] > 0.0f;
        const double r = pair ? std::log(static_cast<double>(p[m]) / p[m - kLag]) : 0.0;
        sum[m + 1] = sum[m] + r * r;
        pairs[m + 1] = pairs[m] + pair;
    }
    least.assign(count, kMissing);
    measured.assign(count, 0);
    fluctuation.assign(count, std::numeric_limits<float>::quiet_NaN());
    std::vector<int> known(count + 1, 0);
    for (int m = 0; m < count; ++m) known[m + 1] = known[m] + (smoothed[m] > 0.0f);
    // The least of each span by a queue of the candidates, increasing in value and in position.
    std::deque<int> lows;
    int next = 0;
    for (int m = 0; m < count; ++m) {
        const int from = std::max(0, m - kSpan);
        const int to = std::min(count, m + kSpan + 1);
        for (; next < to; ++next) {
            if (!(smoothed[next] > 0.0f)) continue;
            while (!lows.empty() && smoothed[lows.back()] >= smoothed[next]) lows.pop_back();
            lows.push_back(next);
        }
        while (!lows.empty() && lows.front() < from) lows.pop_front();
        least[m] = lows.empty() ? kMissing : smoothed[lows.front()];
        measured[m] = known[to] - known[from];
        const int found = pairs[to] - pairs[from];
        if (found > 0) fluctuation[m] = static_cast<float>((sum[to] - sum[from]) / found);
    }
}

// Standard normal draws, both of each Box-Muller pair.
class Normal {
public:
    explicit Normal(uint64_t seed) : rng_(seed) {}
    double operator()() {
        if (spare_) {
            spare_ = false;
            return next_;
        }
        const double radius = std::sqrt(-2.0 * std::log(uniform()));
        const double angle = 2.0 * M_PI * uniform();
        next_ = radius * std::sin(angle);
        spare_ = true;
        return radius * std::cos(angle);
    }

private:
    double uniform() { return (static_cast<double>(rng_() >> 11) + 0.5) * 0x1.0p-53; }
    std::mt19937_64 rng_;
    double next_ = 0.0;
    bool spare_ = false;
};

// Chi-square with k degrees of freedom over k: sums of squares where k is small, Wilson and
// Hilferty's cube where it is larger.
double chiSquareMean(Normal& normal, int k) {
    if (k <= 4) {
        double s = 0.0;
        for (int i = 0; i < k; ++i) {
            const double z = normal();
            s += z * z;
        }
        return s / k;
    }
    const double a = 2.0 / (9.0 * k);
    const double c = 1.0 - a + normal() * std::sqrt(a);
    return std::max(0.0, c * c * c);
}

AdaptiveNoise::BandStatistics simulate(int dof, int segments, int mean) {
    constexpr int kSimulated = 4096;
    Normal rng(0x5eedu + static_cast<unsigned>(dof) * 131u + static_cast<unsigned>(segments));
    // Through the taper, windows half a window apart are all but independent, and neighbouring
    // coefficients share their power: a band of d coefficients measures about 2d/3 degrees of freedom.
    // Segment by segment, the least mean of `mean` neighbouring segments.
    std::vector<float> p(kSimulated);
    for (float& v : p) {
        if (segments == 0) {
            v = static_cast<float>(chiSquareMean(rng, std::max(1, (2 * dof) / 3)));
            continue;
        }
        double least = std::numeric_limits<double>::infinity();
        for (int i = 0; i < segments / mean; ++i) least = std::min(least, chiSquareMean(rng, dof * mean));
        v = static_cast<float>(least);
    }
    std::vector<float> least, fluctuation;
    std::vector<int> measured;
    track(p, segments == 0, least, measured, fluctuation);
    // The bias for each number of measurements a minimum was taken over (fewer near a recording's ends
    // and in short ones): the noise's power, 1, over the mean of such minima.
    AdaptiveNoise::BandStatistics statistics;
    const std::vector<float> smoothed = smoothPowers(p, segments == 0);
    const int widest = 2 * kSpan + 1;
    statistics.bias.assign(widest + 1, 1.0f);
    std::vector<double> sums(widest + 1, 0.0);
    int starts = 0;
    for (int from = 0; from + widest <= kSimulated; from += 16, ++starts) {
        float low = std::numeric_limits<float>::infinity();
        for (int c = 1; c <= widest; ++c) {
            low = std::min(low, smoothed[from + c - 1]);
            sums[c] += low;
        }
    }
    double low = 0.0, lowSquares = 0.0, ratios = 0.0;
    int lows = 0, pairs = 0;
    for (int m = kSpan; m < kSimulated - kSpan; ++m) {
        low += least[m];
        lowSquares += static_cast<double>(least[m]) * least[m];
        ++lows;
    }
    for (int m = kLag; m < kSimulated; ++m) {
        const double r = std::log(static_cast<double>(p[m]) / p[m - kLag]);
        ratios += r * r;
        ++pairs;
    }
    const double meanLow = low / lows;
    for (int c = 1; c <= widest; ++c) statistics.bias[c] = static_cast<float>(starts / sums[c]);
    statistics.bias[widest] = static_cast<float>(1.0 / meanLow);
    statistics.fluctuation = static_cast<float>(ratios / pairs);
    statistics.spread = static_cast<float>(std::sqrt(std::max(0.0, lowSquares / lows - meanLow * meanLow)) / meanLow);
    return statistics;
}

// Calls task(0) .. task(count - 1) on the library's pool when no other call holds it, else in turn
// here; every task writes its own results, so the answer is the same either way.
void forEach(int count, const std::function<void(int)>& task) {
    std::unique_lock<std::mutex> poolUse(sharedPoolUseLock(), std::try_to_lock);
    if (poolUse.owns_lock() && count > 1 && sharedPoolThreads() > 1) {
        sharedPool().run(count, task);
        return;
    }
    for (int i = 0; i < count; ++i) task(i);
}

std::mutex& knownStatisticsLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::tuple<int, int, int>, AdaptiveNoise::BandStatistics>& knownStatistics() {
    static std::map<std::tuple<int, int, int>, AdaptiveNoise::BandStatistics> known;
    return known;
}

}  // namespace

AdaptiveNoise::BandStatistics AdaptiveNoise::bandStatistics(int dof, int segments, int mean) {
    std::lock_guard<std::mutex> guard(knownStatisticsLock());
    auto& known = knownStatistics();
    const auto key = std::make_tuple(dof, segments, mean);
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, simulate(dof, segments, mean)).first;
    return it->second;
}

AdaptiveNoise::Span AdaptiveNoise::centralSpan(int level) const {
    if (level < kTaperedLevels) return {0, 0};
    const int segments = g_.segments(level) / 2;
    return {segments, std::min(kSegmentMean, segments)};
}

AdaptiveNoise::AdaptiveNoise(int n, int bellReachLog2) : g_(n, bellReachLog2), reachLog2_(bellReachLog2) {
    taper_.resize(n);
    for (int i = 0; i < n; ++i) {
        const double s = std::sin(M_PI * (i + 0.5) / n);
        taper_[i] = static_cast<float>(s * s);
    }
    levelBands_.push_back(0);
    for (int j = 0; j < g_.levels; ++j) {
        const int len = g_.segmentLength(j);
        for (int from = 0; from < len;) {
            const int to = std::min(len, from + std::max(kMinBand, from / kBandPerCoefficient));
            bands_.push_back({j, from, to, {}});
            from = to;
        }
        levelBands_.push_back(static_cast<int>(bands_.size()));
    }
    // What noise alone makes of a band: its degrees of freedom and how it is measured.
    auto key = [this](const Band& band) {
        const Span span = centralSpan(band.level);
        const int width = band.to - band.from;
        return std::make_tuple(span.segments ? width : width * g_.segments(band.level), span.segments, span.mean);
    };
    // A simulation is some milliseconds and a window size has a few dozen: those not known yet are run
    // side by side, each from its own seed.
    std::set<std::tuple<int, int, int>> keys;
    for (const Band& band : bands_) keys.insert(key(band));
    {
        std::lock_guard<std::mutex> guard(knownStatisticsLock());
        for (auto it = keys.begin(); it != keys.end();) it = knownStatistics().count(*it) ? keys.erase(it) : ++it;
    }
    const std::vector<std::tuple<int, int, int>> missing(keys.begin(), keys.end());
    std::vector<BandStatistics> simulated(missing.size());
    forEach(static_cast<int>(missing.size()), [&](int i) { simulated[i] = std::apply(simulate, missing[i]); });
    {
        std::lock_guard<std::mutex> guard(knownStatisticsLock());
        for (size_t i = 0; i < missing.size(); ++i) knownStatistics().emplace(missing[i], simulated[i]);
    }
    for (Band& band : bands_) band.noise = std::apply(bandStatistics, key(band));
    for (int j = 0; j < g_.levels; ++j) {
        const int first = levelBands_[j], last = levelBands_[j + 1] - 1;
        auto centre = [this](int b) { return 0.5f * static_cast<float>(bands_[b].from + bands_[b].to - 1); };
        int b = first;
        for (int k = 0; k < g_.segmentLength(j); ++k) {
            while (b < last && centre(b + 1) <= static_cast<float>(k)) ++b;
            const float weight = b == last || static_cast<float>(k) <= centre(b)
                                     ? 0.0f
                                     : (static_cast<float>(k) - centre(b)) / (centre(b + 1) - centre(b));
            leftBand_.push_back(b);
            rightWeight_.push_back(weight);
        }
    }
}

AdaptiveNoise::Scratch::Scratch(const TreeGeometry& g)
    : tapered(g.n), tree(static_cast<size_t>(g.levels) * g.n), folded(g.n), histogram(kSelectHistogram), dct(g.n) {}

void AdaptiveNoise::add(const float* window) {
    if (finished_) return;
    if (added_++ % kStride != 0) return;
    pending_.insert(pending_.end(), window, window + g_.n);
    if (pending_.size() == static_cast<size_t>(kPending) * g_.n) measurePending();
}

// Each window's measurement is its own, so they are made on the library's pool and kept in window order.
void AdaptiveNoise::measurePending() {
    const int count = static_cast<int>(pending_.size() / g_.n);
    if (count == 0) return;
    const size_t bands = bands_.size();
    const size_t first = median_.size();
    power_.resize((first + count) * bands);
    median_.resize(first + count);
    std::unique_lock<std::mutex> poolUse(sharedPoolUseLock(), std::try_to_lock);
    ThreadPool* pool = poolUse.owns_lock() ? &sharedPool() : nullptr;
    const int workers = pool ? std::min(pool->threads(), count) : 1;
    while (static_cast<int>(scratches_.size()) < workers) scratches_.push_back(std::make_unique<Scratch>(g_));
    auto work = [&](int w) {
        for (int i = w; i < count; i += workers) {
            measure(pending_.data() + static_cast<size_t>(i) * g_.n, *scratches_[w],
                    power_.data() + (first + i) * bands, median_[first + i]);
        }
    };
    if (pool) {
        pool->run(workers, work);
    } else {
        work(0);
    }
    pending_.clear();
}

void AdaptiveNoise::measure(const float* window, Scratch& scratch, float* power, float& median) const {
    const int n = g_.n;
    if (hasZeroRun(window, n, kZeroRun)) {
        std::fill(power, power + bands_.size(), kMissing);
        median = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    median = selectRank(window, n, n / 2, scratch.histogram.data(), scratch.folded.data());
    const int tapered = std::min(kTaperedLevels, g_.levels);
    for (int i = 0; i < n; ++i) scratch.tapered[i] = window[i] * taper_[i];
    analyseLevels(g_, scratch.tapered.data(), 0, tapered, scratch.tree.data(), scratch.folded.data(), scratch.dct);
    analyseLevels(g_, window, tapered, g_.levels, scratch.tree.data(), scratch.folded.data(), scratch.dct);
    for (const Band& band : bands_) {
        const int len = g_.segmentLength(band.level);
        const float* level = scratch.tree.data() + static_cast<size_t>(band.level) * n;
        const int width = band.to - band.from;
        auto segmentPower = [&](int m) {
            double sum = 0.0;
            for (int k = band.from; k < band.to; ++k)
                sum += static_cast<double>(level[m * len + k]) * level[m * len + k];
            return sum / width;
        };
        if (band.level < tapered) {
            double sum = 0.0;
            for (int m = 0; m < g_.segments(band.level); ++m) sum += segmentPower(m);
            *power++ = static_cast<float>(sum / (kTaperPower * g_.segments(band.level)));
            continue;
        }
        // The segments of the window's middle half, each measured once by one window; the least mean
        // of neighbouring ones finds a pause shorter than the window.
        const int segments = g_.segments(band.level);
        const Span span = centralSpan(band.level);
        double least = std::numeric_limits<double>::infinity();
        for (int from = segments / 4; from + span.mean <= segments / 4 + span.segments; from += span.mean) {
            double sum = 0.0;
            for (int i = from; i < from + span.mean; ++i) sum += segmentPower(i);
            least = std::min(least, sum / span.mean);
        }
        *power++ = static_cast<float>(least);
    }
}

bool AdaptiveNoise::finish() {
    if (finished_) return false;
    measurePending();
    pending_.shrink_to_fit();
    scratches_.clear();
    const int bands = static_cast<int>(bands_.size());
    const int count = static_cast<int>(median_.size());
    if (std::none_of(power_.begin(), power_.end(), [](float p) { return p > 0.0f; })) return false;
    // Each band's minimum and fluctuation through the run.
    // Bands, then windows, are each worked on alone: side by side on the pool, in chunks.
    const int workers = std::max(1, std::min(sharedPoolThreads(), 64));
    auto chunked = [workers](int total, const std::function<void(int, int)>& work) {
        const int chunk = (total + workers - 1) / workers;
        forEach(workers, [&](int w) { work(w * chunk, std::min(total, (w + 1) * chunk)); });
    };
    std::vector<float> noise(static_cast<size_t>(count) * bands);
    std::vector<char> steady(noise.size());
    chunked(bands, [&](int from, int to) {
        std::vector<float> p(count), least, fluctuation;
        std::vector<int> measured;
        for (int b = from; b < to; ++b) {
            for (int m = 0; m < count; ++m) p[m] = power_[static_cast<size_t>(m) * bands + b];
            track(p, centralSpan(bands_[b].level).segments == 0, least, measured, fluctuation);
            const BandStatistics& s = bands_[b].noise;
            for (int m = 0; m < count; ++m) {
                noise[static_cast<size_t>(m) * bands + b] = s.bias[measured[m]] * least[m];
                steady[static_cast<size_t>(m) * bands + b] = fluctuation[m] < kSteady * s.fluctuation;
            }
        }
    });
    estimate_.assign(noise.size(), 0.0f);
    levelDeviation_.assign(count, 0.0f);
    chunked(count, [&](int from, int to) {
        std::vector<float> sorted, changes;
        for (int m = from; m < to; ++m) {
            estimateWindow(m, noise.data() + static_cast<size_t>(m) * bands,
                           steady.data() + static_cast<size_t>(m) * bands, sorted);
            levelDeviation_[m] = windowLevelDeviation(m, changes);
        }
    });
    power_.clear();
    power_.shrink_to_fit();
    finished_ = true;
    return true;
}

// Per level: steady bands take their nearest fluctuating neighbours' level, then bands not told apart
// from the level's median take the median.
void AdaptiveNoise::estimateWindow(int m, const float* row, const char* still, std::vector<float>& sorted) {
    float* out = estimate_.data() + static_cast<size_t>(m) * bands_.size();
    for (int j = 0; j < g_.levels; ++j) {
        const int first = levelBands_[j], end = levelBands_[j + 1];
        float lowest = std::numeric_limits<float>::infinity();
        for (int b = first; b < end; ++b) {
            if (row[b] > 0.0f) lowest = std::min(lowest, row[b]);
        }
        std::vector<float> filled(row + first, row + end);
        for (int b = first; b < end; ++b) {
            if (!still[b] || !(row[b] > 0.0f)) continue;
            int left = b - 1, right = b + 1;
            while (left >= first && (still[left] || !(row[left] > 0.0f))) --left;
            while (right < end && (still[right] || !(row[right] > 0.0f))) ++right;
            float& to = filled[b - first];
            if (left >= first && right < end) {
                const float t = static_cast<float>(b - left) / static_cast<float>(right - left);
                to = std::exp((1.0f - t) * std::log(row[left]) + t * std::log(row[right]));
            } else if (left >= first) {
                to = row[left];
            } else if (right < end) {
                to = row[right];
            } else {
                to = lowest;
            }
        }
        sorted.clear();
        for (float v : filled) {
            if (v > 0.0f) sorted.push_back(v);
        }
        if (sorted.empty()) continue;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const float flat = sorted[sorted.size() / 2];
        for (int b = first; b < end; ++b) {
            const float v = filled[b - first];
            const bool flatHere = std::fabs(v - flat) <= kFlatSpreads * bands_[b].noise.spread * flat;
            out[b] = std::sqrt(flatHere ? flat : v);
        }
    }
    // The levels measured whole see no pause shorter than a window: each is held to no more than the
    // next finer level at the same frequency, from the finest measured whole up. Allowing 2 or 4 times
    // that (for brown noise's steep lowest coefficients) cost more where a signal held the coarse
    // levels' minimum (shared bench, coloured mean +6.24 dB held to the finer level, +5.33 at twice,
    // +4.54 at four times; chord in white noise at 20 dB +4.81, +0.41, -8.49).
    for (int j = std::min(kTaperedLevels, g_.levels - 1) - 1; j >= 0; --j) {
        for (int b = levelBands_[j]; b < levelBands_[j + 1]; ++b) {
            const int k = (bands_[b].from + bands_[b].to - 1) / 4;  // the band's centre at level j + 1
            const float finer = deviationAt(out, j + 1, k);
            if (finer > 0.0f) out[b] = std::min(out[b], finer);
        }
    }
}

// A window's level over noise alone, from how much it moves between disjoint windows: for white noise
// little, for brown noise its slow wander; a smooth signal's level moves little too.
float AdaptiveNoise::windowLevelDeviation(int m, std::vector<float>& changes) const {
    const int count = static_cast<int>(median_.size());
    changes.clear();
    for (int i = std::max(kLag, m - kSpan); i < std::min(count, m + kSpan + 1); ++i) {
        const float d = median_[i] - median_[i - kLag];
        if (!std::isnan(d)) changes.push_back(d * d);
    }
    if (changes.empty()) return 0.0f;
    std::nth_element(changes.begin(), changes.begin() + changes.size() / 2, changes.end());
    return static_cast<float>(std::sqrt(changes[changes.size() / 2] / (2.0 * kChiSquareMedian)));
}

float AdaptiveNoise::deviationAt(const float* bandDeviations, int level, int k) const {
    size_t c = 0;
    for (int j = 0; j < level; ++j) c += g_.segmentLength(j);
    c += static_cast<size_t>(std::clamp(k, 0, g_.segmentLength(level) - 1));
    const int left = leftBand_[c];
    const float w = rightWeight_[c];
    return w > 0.0f ? (1.0f - w) * bandDeviations[left] + w * bandDeviations[left + 1] : bandDeviations[left];
}

void AdaptiveNoise::levelsFor(int64_t index, NoiseLevels& levels) const {
    const int bands = static_cast<int>(bands_.size());
    const int64_t count = static_cast<int64_t>(levelDeviation_.size());
    const int64_t m = std::clamp<int64_t>(index / kStride, 0, count - 1);
    const int64_t next = std::min(m + 1, count - 1);
    const float t = index / kStride < count ? static_cast<float>(index % kStride) / kStride : 0.0f;
    const float* a = estimate_.data() + m * bands;
    const float* b = estimate_.data() + next * bands;
    // One more than the bands, so that the last coefficients' right neighbour (weight 0) is readable.
    float deviation[1025];
    std::vector<float> wide;
    float* d = deviation;
    if (bands + 1 > 1025) {
        wide.resize(bands + 1);
        d = wide.data();
    }
    for (int i = 0; i < bands; ++i) d[i] = (1.0f - t) * a[i] + t * b[i];
    d[bands] = d[bands - 1];
    size_t c = 0;
    for (int j = 0; j < g_.levels; ++j) {
        float* __restrict to = levels.deviations(j);
        const int* __restrict left = leftBand_.data() + c;
        const float* __restrict w = rightWeight_.data() + c;
        const int len = g_.segmentLength(j);
        for (int k = 0; k < len; ++k) to[k] = (1.0f - w[k]) * d[left[k]] + w[k] * d[left[k] + 1];
        c += static_cast<size_t>(len);
    }
    // Four sums side by side: one running sum of n squares was a fifth of this function's time.
    const float* level0 = levels.deviations(0);
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < g_.n; ++k) sums[k & 3] += static_cast<double>(level0[k]) * level0[k];
    levels.setWindowEnergy((sums[0] + sums[1]) + (sums[2] + sums[3]));
    levels.setLevelDeviation((1.0f - t) * levelDeviation_[m] + t * levelDeviation_[next]);
}

}  // namespace qw
