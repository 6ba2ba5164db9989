/*
 * Recomputes the tile table of a seven-row triangular board from a formula and compares it field
 * by field, then follows the downward links back up to the tiles they started from.
 */
#include "board/tables.h"

#include <gtest/gtest.h>

namespace zq::board {
namespace {

// Tile number at position k of row r (both counted as on the board), or 0.
int tileAt(int r, int k) {
  if (r < 1 || r > 7 || k < 0 || k >= r) return 0;
  // The r * (r - 1) / 2 tiles above come first, so row 3, position 1 is 3 + 1 + 1 = 5.
  return r * (r - 1) / 2 + k + 1;
}

TEST(TileTable, FollowsTheRowRule) {
  int index = 0;
  for (int r = 1; r <= 7; ++r) {
    for (int k = 0; k < r; ++k) {
      const auto& row = tileRows.at(static_cast<std::size_t>(index++));
      SCOPED_TRACE(::testing::Message() << "row " << r << " position " << k);
      EXPECT_EQ(row[0], tileAt(r, k));
      EXPECT_EQ(row[1], 150 - 15 * (r - 1) + 30 * k);
      EXPECT_EQ(row[2], 25 + 14 * (r - 1));
      EXPECT_EQ(row[3], tileAt(r - 1, k));      // upRight
      EXPECT_EQ(row[4], tileAt(r - 1, k - 1));  // upLeft
      EXPECT_EQ(row[5], tileAt(r + 1, k + 1));  // downRight
      EXPECT_EQ(row[6], tileAt(r + 1, k));      // downLeft
    }
  }
}

TEST(TileTable, NeighboursAreMutual) {
  for (const auto& a : tileRows) {
    // Zero means no neighbour; otherwise tile n sits at index n - 1.
    if (a[5] != 0) {
      EXPECT_EQ(tileRows.at(static_cast<std::size_t>(a[5] - 1))[4], a[0]);
    }
    if (a[6] != 0) {
      EXPECT_EQ(tileRows.at(static_cast<std::size_t>(a[6] - 1))[3], a[0]);
    }
  }
}

}  // namespace
}  // namespace zq::board
