// The rules of the main frame that need no window: where a new document window goes, what the
// position bar rewrites and in which unit, and how the width spin steps.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

struct PlacementRect {
    int left, top, right, bottom;
    friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

// A new child goes across the full width of the MDI client: the upper part while an odd number of
// child frames exists (itself counted), else the lower part. With an odd height the halves share a row.
PlacementRect ChildPlacement(const PlacementRect& client, int frameCount);

// The unit button's text while frames, and while seconds, are shown.
inline constexpr const char* kUnitLabelFrames = "Samples:";
inline constexpr const char* kUnitLabelSeconds = "Seconds:";

// What one ShowPosition call writes; an empty box text or width means "leave as it is".
struct PositionWrites {
    std::optional<std::string> start, end, length;
    std::optional<int> width;  // the spin position to set (after setting its range again)
};

// The numbers last shown in the position bar and the unit they are shown in.
struct PositionReadout {
    int m_nShownStart = 0;
    int m_nShownEnd = 0;
    int m_nShownLength = 0;
    int m_nShownWidth = 1024;  // the position the spin gets when the bar is made
    int m_nSampleRate = 1;
    BOOL m_bShowSamples = TRUE;

    // Start and end are rewritten when they change or when forced; the length always; the width
    // when it changes or when forced.
    PositionWrites Show(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce);
    // Switches frames and seconds and shows the remembered numbers again in the new unit.
    PositionWrites ToggleUnits();
    // n frames as "%d", or in seconds as "%f"; a rate of 0 is taken as 1.
    std::string Format(int n) const;
    const char* UnitLabel() const { return m_bShowSamples ? kUnitLabelFrames : kUnitLabelSeconds; }
};

// The width spin's proposed change: the up arrow doubles, the down arrow halves; a width that would
// leave 8..4096 gives 0, so the spin stays. Returns the change to apply.
int WidthSpinDelta(int iPos, int iDelta);
