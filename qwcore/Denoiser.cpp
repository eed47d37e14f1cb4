#include "qwcore/Denoiser.h"

#include "qwcore/Kernels.h"
#include "qwcore/PilotPower.h"
#include "qwcore/WienerGain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

namespace qw {

// One shift's buffers and the state of its extraction between rounds.
struct WindowDenoiser::Slot {
    explicit Slot(const TreeGeometry& g, int parts)
        : x(g.n), r(g.n), coefs(g.n), pilot(g.n), out(g.n), rest(g.n), treeX(static_cast<size_t>(g.levels) * g.n),
          treeR(static_cast<size_t>(g.levels) * g.n), costs((size_t{1} << g.levels) - 1), sqrtSums(costs.size()),
          scratch(g.n), raw(static_cast<size_t>(g.levels - g.firstGroupLevel) * g.n) {
        for (int i = 0; i < parts; ++i) {
            folded.emplace_back(g.n);
            partScratch.push_back(std::make_unique<Dct4Scratch>(g.n));
        }
        leaves.reserve(g.segments(g.levels - 1));
        windowBasis.reserve(g.segments(g.levels - 1));
        coreBasis.reserve(g.segments(g.levels - 1));
        basis.best.reserve(costs.size());
        basis.keep.reserve(costs.size());
    }
    std::vector<float> x, r, coefs, pilot, out;  // out: this shift's pilot, then its estimate, rolled back
    std::vector<float> rest;  // the residual's coefficients in the last extraction's basis, position-aligned
    std::vector<float> treeX, treeR;
    std::vector<float> costs;     // of the tree the last round made
    std::vector<float> sqrtSums;  // of its segments, for the library's own cost
    Dct4Scratch scratch;
    std::vector<std::vector<float>> folded;  // one per part of a tree
    std::vector<std::unique_ptr<Dct4Scratch>> partScratch;
    std::vector<Leaf> leaves;
    std::vector<Leaf> windowBasis;  // the best basis of the window itself, where the Wiener stage works
    std::vector<Leaf> coreBasis;    // the runs of its leaves that the core's samples need
    BasisScratch basis;
    // The window's tree at the group levels before its level is taken out, a ring of kGroups groups per
    // level: group k of the window under way is ring entry (rawBase + k) mod kGroups, so a window that
    // follows the last one an eighth later finds its groups but the last where that one left them.
    std::vector<float> raw;
    int rawBase = 0;
    int rawShift = -1;    // the shift the ring was made for; -1: nothing in it
    bool reuse = false;   // this window follows the one the ring was made for
    int givenLevel = -1;  // the level of the residual's next tree that the extraction gave, or -1

    int shift = 0;
    const float* tree = nullptr;    // the tree of R: treeX until the first extraction, then treeR
    const float* source = nullptr;  // what the next round analyses, into `target`
    float* target = nullptr;
    float energy = 0.0f;  // of `source`, for the costs
    double total = 0.0;   // of x
    // R holds no more than the energy threshold's share of x: the extraction is over.
    bool spent(const DenoiseSettings& set) const { return energy <= set.energyThreshold * total; }
    int pass = 0;
    bool extracted = false;
    bool pending = false;  // a round is to analyse `source`
    // The residual, in the basis it was extracted in, is as spread as noise, by a margin: where the lead
    // shift's residual stops well above the threshold too, this one stops without its tree.
    bool spreadInOwnBasis = false;
    Test test = Test::kUntested;  // of the tree the last round made, where taken before the step
};

WindowDenoiser::WindowDenoiser(int n, int bellReachLog2)
    : g_(n, bellReachLog2), maxParts_(g_.levels >= 4 ? 2 : 1), noiseFolded_(n), noiseCoefs_(n), noiseMagnitudes_(n / 2),
      noiseScratch_(std::make_unique<Dct4Scratch>(n)), pilot_(n), levelMedian_(n, g_.groupLength()), rawWindow_(n) {
    // The coefficients of a constant 1 in one segment of each group level, folded at both ends as every
    // segment of a group is: a level taken out of a window is taken out of its tree with them.
    for (int j = g_.firstGroupLevel; j < g_.levels; ++j) {
        const int len = g_.segmentLength(j);
        std::vector<float> folded(len + 2 * g_.reach, 1.0f);
        fold(g_, folded.data(), g_.reach);
        fold(g_, folded.data(), g_.reach + len);
        levelCoefs_.emplace_back(len);
        noiseScratch_->run(g_.dct(j, 1), folded.data() + g_.reach, levelCoefs_.back().data());
    }
}

WindowDenoiser::~WindowDenoiser() = default;

// Level j of a tree costs about (log2 of its segment length + 3) per sample (transform, fold, cost):
// the split gives the two parts nearly equal work.
int WindowDenoiser::partStart(int part) const {
    if (part == 0) return 0;
    if (part == parts_) return g_.levels;
    double all = 0.0;
    for (int j = 0; j < g_.levels; ++j) all += std::log2(g_.segmentLength(j)) + 3;
    double sum = 0.0;
    for (int j = 0; j < g_.levels; ++j) {
        sum += std::log2(g_.segmentLength(j)) + 3;
        if (sum >= all * part / parts_) return j + 1;
    }
    return g_.levels;
}

namespace {

double energy(const float* x, int n) { return sumSquares(x, n); }

// to[i] = from[(i + shift) mod n]
void roll(const float* from, int n, int shift, float* to) {
    std::copy(from + shift, from + n, to);
    std::copy(from, from + shift, to + (n - shift));
}

// to[(i + shift) mod n] = a[i] - b[i]
void unrollDifference(const float* a, const float* b, int n, int shift, float* to) {
    for (int i = 0; i < n - shift; ++i) to[i + shift] = a[i] - b[i];
    for (int i = n - shift; i < n; ++i) to[i + shift - n] = a[i] - b[i];
}

}  // namespace

float WindowDenoiser::coreNoise(const float* window) {
    const int n = g_.n;
    const int finest = g_.levels - 1;
    const int len = g_.segmentLength(finest);
    const int first = (3 * n / 8) / len;
    const int last = (5 * n / 8 + len - 1) / len;  // one past the last segment meeting the core
    // Only the segments and the reach about them are folded and read (a quarter of a window at the
    // defaults); where that range wraps, the whole window is taken.
    const int from = first * len - g_.reach;
    const int to = last * len + g_.reach;
    if (from >= 0 && to <= n) {
        std::copy(window + from, window + to, noiseFolded_.begin() + from);
    } else {
        std::copy(window, window + n, noiseFolded_.begin());
    }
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
    const int magnitudes = static_cast<int>(used);
    return selectNonNegative(noiseMagnitudes_.data(), magnitudes, magnitudes / 2) / 0.6745f;
}

float WindowDenoiser::windowLevel(const float* window) {
    const int n = g_.n;
    if (hasZeroRun(window, n, kZeroRun)) {
        levelMedian_.forget();
        return 0.0f;
    }
    return levelMedian_(window);
}

WindowDenoiser::Survey WindowDenoiser::survey(const float* window, ThreadPool* pool) {
    Survey result;
    auto task = [&](int i) {
        if (i == 0) {
            result.noise = coreNoise(window);
        } else {
            result.level = windowLevel(window);
        }
    };
    if (pool) {
        pool->run(2, task);
    } else {
        task(0);
        task(1);
    }
    return result;
}

void WindowDenoiser::analysePart(Slot& s, int part, const CostParams& cost) {
    const int first = partStart(part);
    const int last = partStart(part + 1);
    float* sums = takesSqrtSums(cost) ? s.sqrtSums.data() : nullptr;
    if (s.source != s.x.data()) {
        // The level the extraction gave is in the tree already: only its sums are taken.
        const int given = s.givenLevel >= first && s.givenLevel < last ? s.givenLevel : last;
        analyseLevels(g_, s.source, first, given, s.target, s.folded[part].data(), *s.partScratch[part], sums);
        if (given < last) {
            const int len = g_.segmentLength(given);
            for (int m = 0; sums && m < g_.segments(given); ++m) {
                sums[g_.segments(given) - 1 + m] =
                    sumSqrtAbs(s.target + static_cast<ptrdiff_t>(given) * g_.n + m * len, len);
            }
            analyseLevels(g_, s.source, given + 1, last, s.target, s.folded[part].data(), *s.partScratch[part], sums);
        }
    } else {
        const int split = std::clamp(g_.firstGroupLevel, first, last);
        analyseLevels(g_, s.source, first, split, s.target, s.folded[part].data(), *s.partScratch[part], sums);
        for (int j = split; j < last; ++j) analyseGroupLevel(s, j, part, sums);
    }
    segmentCosts(g_, s.target, first, last, s.energy, cost, s.costs.data(), sums);
}

// Group k of a window at shift s is group k + 1 of the window an eighth before it where both fold only
// samples of their own windows, away from the wrap (at window sample n - 1, rolled to n - 1 - s).
bool WindowDenoiser::groupRepeats(int group, int shift) const {
    const int size = g_.groupLength();
    return group * size + shift >= g_.reach && (group + 2) * size + g_.reach + shift <= g_.n;
}

void WindowDenoiser::analyseGroupLevel(Slot& s, int level, int part, float* sums) {
    const int n = g_.n;
    const int size = g_.groupLength();
    const int len = g_.segmentLength(level);
    const float* one = levelCoefs_[level - g_.firstGroupLevel].data();
    float* row = s.target + static_cast<ptrdiff_t>(level) * n;
    float* ring = s.raw.data() + static_cast<ptrdiff_t>(level - g_.firstGroupLevel) * n;
    for (int k = 0; k < kGroups; ++k) {
        float* raw = ring + ((s.rawBase + k) % kGroups) * size;
        if (!(s.reuse && groupRepeats(k, s.shift))) {
            analyseGroup(g_, rawWindow_.data(), s.shift, level, k, raw, s.folded[part].data(), *s.partScratch[part]);
        }
        const int perGroup = size / len;
        takeOutLevel(raw, one, len, perGroup, level_, row + k * size,
                     sums ? sums + g_.segments(level) - 1 + k * perGroup : nullptr);
    }
}

WindowDenoiser::Test WindowDenoiser::stoppingTest(Slot& s, const DenoiseSettings& set, bool lead) {
    const int n = g_.n;
    chooseBasis(g_, s.costs.data(), s.leaves, s.basis);
    if (s.pass == 0) s.windowBasis = s.leaves;
    // R, in its best basis, still more concentrated than noise? A window well above the noise's
    // energy gets its first extraction whatever its dimension.
    const bool loud = profile_ ? s.total > kLoudWindow * profile_->windowEnergy()
                               : s.total > kLoudWindow * n * static_cast<double>(sigma_) * sigma_;
    if (s.pass == 0 && loud) return Test::kGoOn;
    const double stop = stopDimension(set);
    if (!lead) return dimensionReaches(g_, s.tree, s.leaves, stop) ? Test::kStop : Test::kGoOn;
    const int reached = thresholdsReached(g_, s.tree, s.leaves, stop, kLeadMargin * stop);
    return reached == 2 ? Test::kStopWellAbove : reached == 1 ? Test::kStop : Test::kGoOn;
}

void WindowDenoiser::extractionStep(Slot& s, const DenoiseSettings& set) {
    const int n = g_.n;
    s.pending = false;
    if (s.spent(set)) return;
    const Test test = s.test == Test::kUntested ? stoppingTest(s, set, false) : s.test;
    s.test = Test::kUntested;
    if (test != Test::kGoOn) return;
    // The coefficients above the cut, position-aligned in `coefs`, the rest zero.
    int moved = 0;
    for (const Leaf& leaf : s.leaves) {
        const int len = g_.segmentLength(leaf.level);
        const float* __restrict c = leafCoefs(g_, s.tree, leaf);
        float* __restrict to = s.coefs.data() + leaf.index * len;
        float* __restrict rest = s.rest.data() + leaf.index * len;
        auto keepAbove = [&](auto cut) {
            for (int k = 0; k < len; ++k) {
                const bool big = std::fabs(c[k]) > cut(k);
                moved += big;
                to[k] = big ? c[k] : 0.0f;
                rest[k] = big ? 0.0f : c[k];
            }
        };
        if (profile_) {
            // Never below the window's blind deviation: the factor was set against that estimate, and a
            // cut under it let the pilot take in noise (doppler n=2048 at 5 dB: 0.24 dB below the blind
            // run with its white noise's own sample, 0.07 dB with the floor). It also keeps a sample
            // quieter than the recording's noise from passing that noise into the coherent output.
            const float* deviation = profile_->deviations(leaf.level);
            const float floor = sigma_;
            keepAbove([deviation, floor](int k) { return kExtractionDeviations * std::max(deviation[k], floor); });
        } else {
            const float cut = kExtractionDeviations * sigma_;
            keepAbove([cut](int) { return cut; });
        }
    }
    if (moved == 0) return;
    // In a basis of one level the residual's coefficients there are the tree's own with the extracted
    // ones taken out (the basis is orthonormal): that level of the residual's tree needs no transform.
    const int level = s.leaves.front().level;
    s.givenLevel = -1;
    if (static_cast<int>(s.leaves.size()) == g_.segments(level)) {
        residualLevel(g_, s.tree, level, s.coefs.data(), s.treeR.data());
        s.givenLevel = level;
    }
    synthesise(g_, s.leaves, s.coefs.data(), s.coefs.data(), s.scratch);
    const float* from = s.extracted ? s.r.data() : s.x.data();  // R is x until the first extraction
    for (int i = 0; i < n; ++i) s.r[i] = from[i] - s.coefs[i];
    s.extracted = true;
    if (++s.pass == kMaxPasses) return;
    s.source = s.r.data();
    s.target = s.treeR.data();
    s.tree = s.treeR.data();
    s.energy = static_cast<float>(energy(s.r.data(), n));
    // A residual within the energy threshold ends the extraction here: its tree would be made only for
    // the test at the top of the next pass.
    s.pending = !s.spent(set);
    s.spreadInOwnBasis = s.pending && &s != slots_[0].get() &&
                         alignedDimensionReaches(s.rest.data(), n, kOwnMargin * stopDimension(set));
}

void WindowDenoiser::wienerStep(Slot& s) {
    const int n = g_.n;
    if (s.windowBasis.empty() || !pilotLive_) {
        std::fill(s.out.begin(), s.out.end(), 0.0f);
        return;
    }
    // Only the core of the estimate is used: the runs of leaves that meet it, rolled by the shift.
    const int from = ((coreStart() - s.shift) % n + n) % n;  // the core's start in the rolled window
    runsMeeting(g_, s.windowBasis, from, coreLength(), s.coreBasis);
    analyseBasis(g_, s.coreBasis, pilot_.data(), s.shift, s.pilot.data(), s.folded[0].data(), s.scratch);
    for (const Leaf& leaf : s.coreBasis) {
        const int len = g_.segmentLength(leaf.level);
        const float* __restrict c = leafCoefs(g_, s.treeX.data(), leaf);
        float* pilot = s.pilot.data() + leaf.index * len;
        float* __restrict to = s.coefs.data() + leaf.index * len;
        // The signal's power from the pilot, smoothed across neighbours, into the output's place. The
        // gain's scratch: the pilot's own place, read by then, and the window's samples (s.x), which
        // the synthesis makes again.
        smoothPilotPower(pilot, len, to);
        weighSegment(c, profile_ ? profile_->deviations(leaf.level) : nullptr, sigma_ * sigma_, len, to,
                     s.x.data() + leaf.index * len, pilot, to);
    }
    synthesise(g_, s.coreBasis, s.coefs.data(), s.x.data(), s.scratch);
    // out[p] = x[(p - shift) mod n] over the core
    const int run = std::min(coreLength(), n - from);
    std::copy_n(s.x.data() + from, run, s.out.data() + coreStart());
    std::copy_n(s.x.data(), coreLength() - run, s.out.data() + coreStart() + run);
}

void WindowDenoiser::denoise(float* window, const DenoiseSettings& set, float sigma, const Survey& survey,
                             const NoiseLevels* profile, ThreadPool* pool) {
    const int n = g_.n;
    if (!(profile ? profile->windowEnergy() > 0.0 : sigma > 0.0f) || !(energy(window, n) > 0.0)) return;
    sigma_ = sigma;
    profile_ = profile;
    parts_ = pool && pool->threads() > 1 ? maxParts_ : 1;
    const int count = std::clamp(set.shiftCount, 1, kMaxShifts);
    while (static_cast<int>(slots_.size()) < count) slots_.push_back(std::make_unique<Slot>(g_, maxParts_));

    // Work is done in rounds: the trees of every shift that needs one, in parts, then each shift's
    // step between trees. Every task's result is fixed by its inputs, so the thread count never shows.
    auto runTasks = [&](int tasks, const std::function<void(int)>& task) {
        if (pool) {
            pool->run(tasks, task);
        } else {
            for (int i = 0; i < tasks; ++i) task(i);
        }
    };
    int pending[kMaxShifts];
    // The residuals' trees serve only their stopping tests, and the shifts' residuals mostly agree: the
    // lead's (the first shift with a tree to make, mostly shift 0) is made and tested first, and where it
    // stops well above the threshold, the later shifts whose residuals are as spread in their own
    // extraction's basis stop with it, without their trees. A quiet window that the lead takes for noise
    // alone is the others' too where each one's whole-window coefficients are as spread: all of them, as
    // a shift that goes on would need every basis.
    auto spreadAtLevelZero = [&](Slot& s) {
        analyseLevels(g_, s.x.data(), 0, 1, s.treeX.data(), s.folded[0].data(), *s.partScratch[0]);
        return alignedDimensionReaches(s.treeX.data(), n, kOwnMargin * stopDimension(set));
    };
    auto treeRound = [&]() -> int {
        const auto isPending = [](const auto& s) { return s->pending; };
        const auto leadAt = std::find_if(slots_.begin(), slots_.begin() + count, isPending);
        const bool leadFirst =
            leadAt != slots_.begin() + count && std::any_of(leadAt + 1, slots_.begin() + count, isPending);
        if (leadFirst) {
            Slot& lead = **leadAt;
            runTasks(parts_, [&](int t) { analysePart(lead, t, set.cost); });
            lead.test = stoppingTest(lead, set, true);
            const bool noise = lead.test == Test::kStopWellAbove && lead.pass == 0 &&
                               std::all_of(leadAt + 1, slots_.begin() + count,
                                           [&](const auto& s) { return spreadAtLevelZero(*s); });
            for (auto it = leadAt + 1; lead.test == Test::kStopWellAbove && it != slots_.begin() + count; ++it) {
                Slot& s = **it;
                if (s.pending && s.pass == lead.pass && (lead.pass == 0 ? noise : s.spreadInOwnBasis)) s.pending = false;
            }
        }
        int waiting = 0;
        for (int i = 0; i < count; ++i) {
            if (slots_[i]->pending) pending[waiting++] = i;
        }
        const int made = leadFirst ? 1 : 0;  // the lead is first in `pending`
        runTasks((waiting - made) * parts_,
                 [&](int t) { analysePart(*slots_[pending[made + t / parts_]], t % parts_, set.cost); });
        return waiting;
    };
    // Averages samples from .. to - 1 of the shifts' outputs, summed in shift order from 0.0f (so -0.0f
    // comes out +0.0f), one shift per pass so that each pass is a vector loop.
    auto average = [&](float* into, int from, int to) {
        const float scale = 1.0f / count;
        const float* first = slots_[0]->out.data();
        for (int i = from; i < to; ++i) into[i] = 0.0f + first[i];
        for (int k = 1; k < count; ++k) {
            const float* out = slots_[k]->out.data();
            for (int i = from; i < to; ++i) into[i] += out[i];
        }
        for (int i = from; i < to; ++i) into[i] *= scale;
    };

    // The DCT-IV has no constant basis function: an offset spreads over many coefficients, so the
    // window's level is taken out first and given back to the estimate whole. With a profile, only a
    // level that the noise alone would hardly make: brown noise's slow wander moves whole windows, and
    // given back whole it passed into the coherent output (chord in brown noise at 5 dB: +7.4 dB with
    // every level given back, +11.9 dB with none).
    const bool noiseLevel = profile && !(std::fabs(survey.level) > kNoiseLevelDeviations * profile->levelDeviation());
    const float level = noiseLevel ? 0.0f : survey.level;
    level_ = level;

    // The window's tree at the group levels is made from its samples as they come, the level taken out
    // of the coefficients: a window an eighth after the last one takes the groups the two share.
    const int size = g_.groupLength();
    const bool follows =
        rawWindowLive_ && std::memcmp(window, rawWindow_.data() + size, sizeof(float) * (n - size)) == 0;
    rawWindowLive_ = false;  // until the trees are made
    std::copy(window, window + n, rawWindow_.begin());
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = *slots_[i];
        const int shift = static_cast<int>(i) < count ? ((set.shifts[i] % n) + n) % n : -1;
        s.reuse = follows && shift >= 0 && s.rawShift == shift;
        s.rawBase = s.reuse ? (s.rawBase + 1) % kGroups : 0;
        s.rawShift = -1;
    }
    if (level != 0.0f) {
        for (int i = 0; i < n; ++i) window[i] -= level;
    }

    // Pilot by coherent extraction, per shift.
    for (int i = 0; i < count; ++i) {
        Slot& s = *slots_[i];
        s.shift = ((set.shifts[i] % n) + n) % n;
        roll(window, n, s.shift, s.x.data());
        s.total = energy(s.x.data(), n);
        s.energy = static_cast<float>(s.total);
        s.source = s.x.data();
        s.target = s.treeX.data();
        s.tree = s.treeX.data();
        s.pass = 0;
        s.windowBasis.clear();
        s.extracted = false;
        s.givenLevel = -1;
        s.spreadInOwnBasis = false;
        s.test = Test::kUntested;
        s.pending = true;
    }
    int waiting = treeRound();
    for (int i = 0; i < count; ++i) {
        if (slots_[i]->pending) slots_[i]->rawShift = slots_[i]->shift;  // its groups were made
    }
    rawWindowLive_ = true;
    for (; waiting > 0; waiting = treeRound()) {
        runTasks(waiting, [&](int t) { extractionStep(*slots_[pending[t]], set); });
    }
    for (int i = 0; i < count; ++i) {  // P = x - R, rolled back
        Slot& s = *slots_[i];
        if (s.extracted) {
            unrollDifference(s.x.data(), s.r.data(), n, s.shift, s.out.data());
        } else {
            std::fill(s.out.begin(), s.out.end(), 0.0f);
        }
    }

    // The pilot is spin-cycled too: each shift's Wiener stage takes the average of the shifts' pilots,
    // in the window's own best basis for that shift.
    average(pilot_.data(), 0, n);
    pilotLive_ = energy(pilot_.data(), n) > 0.0;
    runTasks(count, [&](int t) { wienerStep(*slots_[t]); });
    // The estimate is the core's; the rest of the window keeps the samples less the level.
    average(window, coreStart(), coreStart() + coreLength());
    if (level != 0.0f) {
        for (int i = coreStart(); i < coreStart() + coreLength(); ++i) window[i] += level;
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

// The workspace a thread gave back last stays with the thread: the pool's workers lease one for every
// window of a batch, and with every core busy the registry's lock was contended for each of them. It
// ends with its thread (the registry, a static, may already be gone when a pool's workers end at exit).
struct ThreadWorkspace {
    int key = -1;
    std::unique_ptr<WindowDenoiser> denoiser;
};
thread_local ThreadWorkspace threadWorkspace;

}  // namespace

WorkspaceLease::WorkspaceLease(int n, int bellReachLog2) : key_(n * 64 + bellReachLog2) {
    if (threadWorkspace.denoiser && threadWorkspace.key == key_) {
        denoiser_ = std::move(threadWorkspace.denoiser);
        return;
    }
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
    if (!threadWorkspace.denoiser) {
        threadWorkspace = {key_, std::move(denoiser_)};
        return;
    }
    std::lock_guard<std::mutex> guard(registryLock());
    registry()[key_].push_back(std::move(denoiser_));
}

}  // namespace qw
