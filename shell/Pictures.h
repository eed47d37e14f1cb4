// The application's pictures: the tool bar strip and the four position bar bitmaps.
#pragma once

#include <QImage>

inline constexpr int kToolBarPictures = 20;
inline constexpr int kToolBarPictureWidth = 16;
inline constexpr int kToolBarPictureHeight = 15;
inline constexpr int kPositionPictures = 4;
inline constexpr int kPositionPictureWidth = 16;
inline constexpr int kPositionPictureHeight = 17;

// The 20 button pictures side by side, in button order, 320 by 15 pixels.
QImage ToolBarStrip();
// Bitmap 136 + index (start, end, length, width markers), 16 by 17 pixels.
QImage PositionBarPicture(int index);
// Icon 128, the application's: a green wave on a dark screen, 32 by 32 pixels.
QImage ApplicationIcon();
// The same drawing at size by size pixels, for the icon theme's sizes.
QImage ApplicationIcon(int size);
// Icon 129, the document windows': a page with a wave on it, 32 by 32 pixels.
QImage DocumentIcon();
