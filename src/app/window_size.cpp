/*
 * Turns the stored window size into the pixels to open at, and pixel lengths back into stored
 * twips. All functions are pure and share the constants below, so the limits agree with each
 * other. Stored sizes and the inner minimum are in twips, while the window limits are in pixels.
 */
#include "app/window_size.h"

#include <algorithm>

namespace zv {

namespace {

constexpr int kTwipsPerPixel = 15;
// The smallest window: 12375 x 5760 twips, which holds the smallest inner size the layout needs.
constexpr int kMinWidthPx = 12375 / kTwipsPerPixel;
constexpr int kMinHeightPx = 5760 / kTwipsPerPixel;
constexpr int kMinInnerWidthTwips = 12255;
constexpr int kMinInnerHeightTwips = 5010;
// The sizes a fresh installation stores.
constexpr int kFreshWidthTwips = 12255;
constexpr int kFreshHeightTwips = 5010;
constexpr int kMaxTwips = 32767;

}  // namespace

// Both stored lengths must be at or below the fresh ones to open larger. A screen of 1920 x 1080
// then gives 1280 x 800, and one of 1000 x 700 gives nine tenths, 900 x 630.
PixelSize openingSize(int widthTwips, int heightTwips, PixelSize available) {
  int w = widthTwips / kTwipsPerPixel;
  int h = heightTwips / kTwipsPerPixel;
  if (widthTwips <= kFreshWidthTwips && heightTwips <= kFreshHeightTwips) {
    w = std::max(w, std::min(1280, available.width * 9 / 10));
    h = std::max(h, std::min(800, available.height * 9 / 10));
  }
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; a screen smaller than 825 x 384 still gets that size.
  return {std::clamp(w, kMinWidthPx, std::max(kMinWidthPx, available.width)),
          std::clamp(h, kMinHeightPx, std::max(kMinHeightPx, available.height))};
}

PixelSize smallestWindow() { return {kMinWidthPx, kMinHeightPx}; }

// Compared in twips: a width of 817 pixels is exactly 12255 and passes, 816 is 12240 and is too
// small.
bool belowSmallestInner(PixelSize inner) {
  return inner.width * kTwipsPerPixel < kMinInnerWidthTwips || inner.height * kTwipsPerPixel < kMinInnerHeightTwips;
}

// 2184 pixels give 32760; from 2185 on the result stays at 32767.
int storedTwips(int pixels) { return std::min(kMaxTwips, pixels * kTwipsPerPixel); }

}  // namespace zv
