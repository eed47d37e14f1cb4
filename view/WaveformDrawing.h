// The picture of a waveform view: ruler, centre line, trace and selection. One routine draws it on
// the screen, on a printed page, in the print preview and on a test's image.
#pragma once

#include "ViewState.h"
#include "platform/framework/Gdi.h"
#include "wave/WaveFileInfo.h"

#include <string>

// Whether there is a picture to draw: a loaded file of one channel. Where there is none, the
// selection's band is not drawn either, so the screen always shows what a repaint draws.
bool HasPicture(const WaveFileInfo* info);

// Draws the picture of state over client, in the target's device pixels (also when printing: the
// ruler's ticks are one LOGPIXELSX apart). Nothing is drawn without a picture (see HasPicture); a
// trace only for 8- and 16-bit samples. The file at path is opened
// for this one call, its data chunks read in order from the first visible frame in 1024-byte
// chunks up to the end of the data, and closed again; a file error ends the drawing where it happened, silently, and the
// selection is then not drawn. Leaves the drawing area selected as the clip region.
void DrawWaveform(CDC& dc, const CRect& client, const ViewState& state, const WaveFileInfo* info,
                  const std::string& path);

// Inverts the selection's columns between the ruler strips of client; a selection that starts left
// of the window is inverted from its left edge. Drawing it twice restores the pixels.
void DrawSelection(CDC& dc, const CRect& client, const ViewState& state);
