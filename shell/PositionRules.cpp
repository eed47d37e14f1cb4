/*
 * Works out where a new child window goes, which position bar boxes need rewriting, and how far
 * the width spin moves. Show stores the numbers it is given and formats those that changed;
 * ToggleUnits flips the unit and feeds the stored numbers back through it, forced.
 */
#include "PositionRules.h"

#include "view/ViewGeometry.h"

#include <cstdint>
#include <cstdio>

PlacementRect ChildPlacement(const PlacementRect& client, int frameCount)
{
    const int height = client.bottom - client.top;
    const int half = height / 2;
    // For a height of 101 half is 50: the upper part ends at row 51 and the lower starts at row
    // 50, so both are 51 high.
    if (frameCount % 2 != 0) return {client.left, client.top, client.right, client.top + height - half};
    return {client.left, client.top + half, client.right, client.bottom};
}

std::string PositionReadout::Format(int n) const
{
    char text[64];
    if (m_bShowSamples)
        std::snprintf(text, sizeof text, "%d", n);
    else
        std::snprintf(text, sizeof text, "%f", static_cast<double>(n) / (m_nSampleRate == 0 ? 1 : m_nSampleRate));
    return text;
}

PositionWrites PositionReadout::Show(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce)
{
    PositionWrites writes;
    m_nSampleRate = nSampleRate;
    if (nStart != m_nShownStart || bForce) {
        m_nShownStart = nStart;
        writes.start = Format(nStart);
    }
    // Summed in 64 bits, because a start and length near the int limit would overflow before the
    // cast.
    const int end = static_cast<int>(int64_t{nStart} + nLength);
    if (end != m_nShownEnd || bForce) {
        m_nShownEnd = end;
        writes.end = Format(end);
    }
    m_nShownLength = nLength;
    writes.length = Format(nLength);
    if (nWindowWidth != m_nShownWidth || bForce) {
        m_nShownWidth = nWindowWidth;
        writes.width = static_cast<int16_t>(nWindowWidth & 0xFFFF);  // the spin takes a 16-bit position
    }
    return writes;
}

PositionWrites PositionReadout::ToggleUnits()
{
    m_bShowSamples = !m_bShowSamples;
    return Show(m_nShownStart, m_nShownLength, m_nShownWidth, m_nSampleRate, TRUE);
}

int WidthSpinDelta(int iPos, int iDelta)
{
    const int proposed = iDelta > 0 ? iPos * 2 : iPos / 2;
    // From 4096 up, 8192 is refused; from 1024, up returns 1024 and down -512.
    if (proposed < kMinWindowWidth || proposed > kMaxWindowWidth) return 0;
    return proposed - iPos;
}
