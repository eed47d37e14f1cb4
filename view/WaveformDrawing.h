// The picture of a waveform view: ruler, a lane per channel with its centre line and trace, and the
// selection. One routine draws it on the screen, on a printed page, in the print preview and on a
// test's image; it asks the document's sample source for what each column shows.
#pragma once

#include "ViewState.h"
#include "platform/framework/Gdi.h"
#include "wave/SampleSource.h"

// Whether there is a picture to draw: a loaded file in a drawable encoding. Where there is none,
// the selection's band is not drawn either, so the screen always shows what a repaint draws.
bool HasPicture(const WaveSampleSource* source);

// The drawing area on dc: the client without the ruler strips (10 pixels on a screen, as high as
// 8-point labels need on paper). The lanes share it; the selection's band and the rubber band span it.
CRect DrawingArea(const CDC& dc, const CRect& client);

// Draws the picture of state over client, in the target's logical pixels (when printing, the
// window's: the page shows what the window shows, its ticks one LOGPIXELSX apart, with labels of
// 8 points). Nothing is drawn without a picture (see HasPicture).
// Channel c has lane c of equal height from the top, its centre line and its trace clipped to it.
// At one frame per pixel column k shows frame m_nFirstFrame + k as one line from column to column;
// above that each column spans the least to the greatest sample of its frames, so no peak between
// the frames the columns start at is lost. A read error ends the drawing where it happened,
// silently, and the selection is then not drawn. Leaves the drawing area selected as clip region.
void DrawWaveform(CDC& dc, const CRect& client, const ViewState& state, WaveSampleSource* source);

// Inverts the selection's columns over the drawing area; a selection that starts left of the
// window is inverted from its left edge. Drawing it twice restores the pixels.
void DrawSelection(CDC& dc, const CRect& client, const ViewState& state);
