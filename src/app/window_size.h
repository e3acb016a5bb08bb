// The main window's size rules: the stored size in twips (15 to a pixel), the comfortable size
// a fresh installation opens at, and the smallest window the layout needs.
#pragma once

namespace zv {

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size to open at for the stored twips on a screen of available pixels: never below the
// smallest window nor beyond the screen; the sizes a fresh installation stores open larger.
PixelSize openingSize(int widthTwips, int heightTwips, PixelSize available);

// The smallest window in pixels (frame included), where one below the smallest inner size snaps.
PixelSize smallestWindow();
// Whether an inner size of the window is below what the layout needs.
bool belowSmallestInner(PixelSize inner);
// A pixel length in the stored twips (16-bit).
int storedTwips(int pixels);

}  // namespace zv
