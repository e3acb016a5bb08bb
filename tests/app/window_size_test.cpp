#include "app/window_size.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(WindowSize, StoredTwipsOpenWithinTheScreenAndAFreshSizeOpensComfortably) {
  const PixelSize screen{1920, 1040};
  const struct {
    int widthTwips, heightTwips;
    PixelSize available;
    PixelSize opened;
  } cases[] = {
      {15000, 9000, screen, {1000, 600}},      // as stored
      {12255, 5010, screen, {1280, 800}},      // a fresh installation's size
      {12255, 5010, {1000, 700}, {900, 630}},  // ... on a small screen, nine tenths of it
      {60000, 60000, screen, {1920, 1040}},    // never beyond the screen
      {1500, 1500, screen, {1280, 800}},       // below the fresh size counts as fresh
      {15000, 1500, screen, {1000, 384}},      // never below the smallest window
      {15000, 9000, {600, 300}, {825, 384}},   // the smallest window even on a smaller screen
  };
  for (const auto& c : cases)
    EXPECT_EQ(openingSize(c.widthTwips, c.heightTwips, c.available), c.opened) << c.widthTwips << "x" << c.heightTwips;
}

TEST(WindowSize, TheLayoutsSmallestInnerSizeAndTheSixteenBitStore) {
  EXPECT_EQ(smallestWindow(), (PixelSize{825, 384}));
  EXPECT_FALSE(belowSmallestInner({817, 334}));
  EXPECT_TRUE(belowSmallestInner({816, 334}));
  EXPECT_TRUE(belowSmallestInner({817, 333}));
  EXPECT_EQ(storedTwips(1000), 15000);
  EXPECT_EQ(storedTwips(5000), 32767);
}

}  // namespace
}  // namespace zv
