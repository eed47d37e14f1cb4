// The window grid of a denoising run: every length counts samples of the interleaved stream.
#pragma once

#include <cstdint>

struct WindowGeometry {
    int32_t width;         // W: a window's core, and the samples one step produces
    int32_t hop;           // H = W/2: from one window's start to the next
    int32_t halfBell;      // B = W/8
    int32_t windowLength;  // 4W = 3H + W + 3H
    int32_t coreStart;     // 3H; the core is samples 3H .. 5H-1 of a window
    int32_t streamLength;  // 15H: from a block's first window to the end of its last step's second window
    int32_t refillLength;  // 8H: read between blocks
    // Both for a block of 4 steps; a block of S steps (the library's batches) has (2S + 7)H and 2S H.

    static constexpr int32_t kMinWidth = 16;
    static constexpr int32_t kMaxWidth = 4096;

    static constexpr bool IsValidWidth(int32_t w) { return w >= kMinWidth && w <= kMaxWidth && (w & (w - 1)) == 0; }

    // Expects a valid width.
    static constexpr WindowGeometry ForWidth(int32_t w, int32_t stepsPerBlock = 4)
    {
        const int32_t h = w / 2;
        return {w, h, w / 8, 4 * w, 3 * h, (2 * stepsPerBlock + 7) * h, 2 * stepsPerBlock * h};
    }
};

// Floor of log2 n for n >= 1; 0 for n <= 1.
constexpr int WindowLog2(int n)
{
    int log2 = 0;
    for (unsigned v = static_cast<unsigned>(n > 0 ? n : 0) >> 1; v != 0; v >>= 1) ++log2;
    return log2;
}
