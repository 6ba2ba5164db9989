/*
 * Checks text output on the 40 by 25 cell screen: plain text, numbers, picture formats, cursor
 * moves, scrolling and the font. Each screen test starts from a fresh machine, prints through the
 * service calls, then reads the cells back by matching their pixels against the glyphs. Reading
 * back therefore depends on the font, which the last two tests check by itself. Most tests also
 * check the cursor, because the next print starts from it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screen_test_support.h"

namespace zq::services {
namespace {

using testing::cellText;
using testing::errorOf;
using testing::freshScreen;
using testing::rowText;

// Rows are read back at their full width, so the blank cells after the text have to go before a
// comparison. A blank row becomes "".
std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A number takes a leading space where the minus sign would stand and one trailing space, so 7
// fills three cells and leaves the cursor in column 4.
TEST(ScreenText, NumbersInListForm) {
  struct Case {
    int n;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {7, " 7 "}, {-4, "-4 "}, {0, " 0 "}, {32767, " 32767 "}, {-32768, "-32768 "}}) {
    auto m = freshScreen();
    printNumber(*m, c.n);
    EXPECT_EQ(rowText(m->screen, 1, 1, static_cast<int>(c.shown.size())), c.shown) << c.n;
    EXPECT_EQ(m->screen.cursorColumn, static_cast<int>(c.shown.size()) + 1) << c.n;
  }
}

// One space belongs to the text and the other is the sign position of the number.
TEST(ScreenText, WordThenNumberLeavesTwoSpaces) {
  auto m = freshScreen();
  printText(*m, "Round ");
  printNumber(*m, 1);
  EXPECT_EQ(rowText(m->screen, 1, 1, 9), "Round  1 ");
}

// A number too wide for its field is printed in full after a '%': -12345 needs six places and
// "#####" has five, while -1234 just fits. A pair of backslashes is a text field as wide as the
// pair and the spaces between them; a single backslash is plain text. Items left over start the
// format again, and with no item left, output stops at the next field, so "x # y # z" with 1 gives
// "x 1 y ".
TEST(ScreenText, PictureFormats) {
  struct Case {
    std::string format;
    std::vector<UsingItem> items;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"##### points", {40}, "   40 points"},
      {"##### points", {7}, "    7 points"},
      {"##### points", {-12345}, "%-12345 points"},
      {"##### points", {123456}, "%123456 points"},
      {"##### points", {-1234}, "-1234 points"},
      {"Bonus: ##### points", {2500}, "Bonus:  2500 points"},
      {"##### \\                       \\", {980, "ANNA"}, "  980 ANNA                     "},
      {"##### \\                       \\",
       {5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
       "    5 ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"\\  \\|", {"ABCDEF"}, "ABCD|"},
      {"\\\\|", {"XYZ"}, "XY|"},
      {"  ! - Up   and Left  ! - Up   and Right",
       {"7", "8"},
       "  7 - Up   and Left  8 - Up   and Right"},
      {"!", {"Hello"}, "H"},
      {"[!]", {""}, "[ ]"},
      {"##", {1, 2, 3}, " 1 2 3"},
      {"a#", {1, 2}, "a1a2"},
      {"x # y # z", {1}, "x 1 y "},
      {"x # y # z", {1, 2}, "x 1 y 2 z"},
      {"x # y", {1, 2}, "x 1 yx 2 y"},
      {"back\\slash ###", {42}, "back\\slash  42"},
  };
  for (const Case& c : cases) {
    auto m = freshScreen();
    // The length of a braced list is fixed where it is written, so each item count needs its own
    // call. The default branch reads items[2], so a case must have one to three items unless a
    // branch is added.
    switch (c.items.size()) {
      case 1:
        printUsing(*m, c.format, {c.items[0]});
        break;
      case 2:
        printUsing(*m, c.format, {c.items[0], c.items[1]});
        break;
      default:
        printUsing(*m, c.format, {c.items[0], c.items[1], c.items[2]});
    }
    auto n = static_cast<int>(c.shown.size());
    EXPECT_EQ(rowText(*&m->screen, 1, 1, n), c.shown) << c.format;
    // The longest result has 39 characters and leaves the cursor in column 40. A case of 40 or
    // more would wrap and break this check.
    EXPECT_EQ(m->screen.cursorColumn, n + 1) << c.format;
  }
}

// Refused are a format without a field, text for a number field, a number for a text field, and a
// call without items.
TEST(ScreenText, PictureFormatMisuseFails) {
  auto m = freshScreen();
  EXPECT_EQ(errorOf([&] { printUsing(*m, "no fields", {1}); }), errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { printUsing(*m, "#####", {"text"}); }), errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { printUsing(*m, "!", {3}); }), errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { printUsing(*m, "###", {}); }), errorInvalidArgument);
  // A wrong item after good ones fails before anything is written.
  EXPECT_EQ(errorOf([&] { printUsing(*m, "ab ## ", {12, "x"}); }), errorInvalidArgument);
  EXPECT_EQ(rowText(m->screen, 1, 1, 6), "      ");
  EXPECT_EQ(m->screen.cursorColumn, 1);
}

// The last argument ends the row after the text, as it does for printText.
TEST(ScreenText, PrintUsingCanEndTheRow) {
  auto m = freshScreen();
  locate(*m, 1, 5);
  printUsing(*m, "##### points", {40}, true);
  EXPECT_EQ(m->screen.cursorRow, 2);
  EXPECT_EQ(m->screen.cursorColumn, 1);
}

// Text is moved to the next row whole, not split at the edge. From column 35 there are six cells,
// 35 to 40.
TEST(ScreenText, TextThatDoesNotFitStartsOnTheNextRow) {
  auto m = freshScreen();
  locate(*m, 3, 35);
  printText(*m, "abcdefg");  // 7 characters, 6 cells left
  EXPECT_EQ(trimRight(rowText(m->screen, 3)), "");
  EXPECT_EQ(rowText(m->screen, 4, 1, 7), "abcdefg");
  EXPECT_EQ(m->screen.cursorRow, 4);
  EXPECT_EQ(m->screen.cursorColumn, 8);

  locate(*m, 6, 35);
  printText(*m, "abcdef");  // fits exactly: the cursor passes column 40
  EXPECT_EQ(rowText(m->screen, 6, 35, 40), "abcdef");
  EXPECT_EQ(m->screen.cursorRow, 7);
  EXPECT_EQ(m->screen.cursorColumn, 1);
}

// These 45 characters are longer than a row, so moving them to a new row would not help: 40 fill
// row 1, five go to row 2, and the end of line leads to row 3.
TEST(ScreenText, LongTextAtColumnOneWraps) {
  auto m = freshScreen();
  std::string text = "0123456789ABCDEFGHIJ0123456789abcdefghijKLMNO";
  printText(*m, text, true);
  EXPECT_EQ(rowText(m->screen, 1), text.substr(0, 40));
  EXPECT_EQ(trimRight(rowText(m->screen, 2)), "KLMNO");
  EXPECT_EQ(m->screen.cursorRow, 3);
  EXPECT_EQ(m->screen.cursorColumn, 1);
}

// The trailing space counts towards the width, so " 12 " moves down from column 38 although its
// digits would fit.
TEST(ScreenText, NumberWrapCountsItsTrailingSpace) {
  auto m = freshScreen();
  locate(*m, 1, 38);
  printNumber(*m, 12);  // " 12 " needs 4 cells, 3 are left
  EXPECT_EQ(rowText(m->screen, 2, 1, 4), " 12 ");
  locate(*m, 5, 38);
  printNumber(*m, 1);  // " 1 " fits in the last 3 cells
  EXPECT_EQ(rowText(m->screen, 5, 38, 40), " 1 ");
  EXPECT_EQ(m->screen.cursorRow, 6);
}

TEST(ScreenText, EmptyTextWithEndOfLineOnlyMovesDown) {
  auto m = freshScreen();
  locate(*m, 4, 10);
  printText(*m, "", true);
  EXPECT_EQ(m->screen.cursorRow, 5);
  EXPECT_EQ(m->screen.cursorColumn, 1);
  EXPECT_EQ(testing::countColour(m->screen, 0), screenWidth * screenHeight);
}

// The box reaches x = 8, one pixel into the second cell, so the test sees both that the old pixels
// of the first cell go and that its neighbour keeps its own.
TEST(ScreenText, CharacterReplacesItsWholeCell) {
  auto m = freshScreen();
  drawBox(*m, 0, 0, 8, 7, 1);
  drawLine(*m, 0, 3, 7, 3, 2);
  printText(*m, "A");
  EXPECT_EQ(cellText(m->screen, 1, 1), 'A');
  EXPECT_EQ(testing::countColour(m->screen, 1, 0, 0, 7, 7), 0);
  EXPECT_EQ(testing::countColour(m->screen, 2, 0, 0, 7, 7), 0);
  EXPECT_EQ(pixelAt(m->screen, 8, 0), 1);  // the neighbouring cell is left alone
}

// Fills rows 1 to 25 with one letter each, row 25 last.
void fillRows(Machine& m) {
  for (int r = 1; r <= 25; ++r) {
    // The cursor is placed for each letter because ending a line on row 24 scrolls, so row 25
    // could not be reached that way.
    locate(m, r, 1);
    printText(m, std::string(1, static_cast<char>('A' + r - 1)));
  }
}

// Rows 1 to 24 form the window and row 25 stays put. Even from row 25 the cursor ends up on row
// 24.
TEST(ScreenText, NewRowFromRow24Or25ScrollsTheWindowOnly) {
  for (int fromRow : {24, 25}) {
    auto m = freshScreen();
    fillRows(*m);
    locate(*m, fromRow, 20);
    printText(*m, "", true);
    EXPECT_EQ(m->screen.cursorRow, 24) << fromRow;
    EXPECT_EQ(m->screen.cursorColumn, 1) << fromRow;
    for (int r = 1; r <= 23; ++r) {
      // Row r held 'A' + r - 1 and now shows the letter from the row below: row 1 has 'B' and row
      // 23 has 'X'.
      EXPECT_EQ(cellText(m->screen, r, 1), static_cast<char>('A' + r)) << fromRow << " row " << r;
    }
    EXPECT_EQ(testing::countColour(m->screen, 0, 0, 184, 319, 191), 320 * 8) << fromRow;
    EXPECT_EQ(cellText(m->screen, 25, 1), 'Y') << fromRow;
  }
}

TEST(ScreenText, WritingPastTheLastCellOfRow24Scrolls) {
  auto m = freshScreen();
  fillRows(*m);
  locate(*m, 24, 39);
  printText(*m, "xyz");  // does not fit: the window scrolls first
  // Had any of the text been written before the scroll, it would have moved up to this cell.
  EXPECT_EQ(cellText(m->screen, 23, 39), ' ');
  EXPECT_EQ(cellText(m->screen, 23, 1), 'X');
  EXPECT_EQ(rowText(m->screen, 24, 1, 3), "xyz");
  EXPECT_EQ(cellText(m->screen, 25, 1), 'Y');
}

TEST(ScreenText, LocateLimits) {
  struct Case {
    int row;
    int column;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{1, 1, true},
                                         {25, 40, true},
                                         {0, 1, false},
                                         {26, 1, false},
                                         {1, 0, false},
                                         {1, 41, false},
                                         {-3, -3, false}}) {
    auto m = freshScreen();
    // Starting from a known place shows that a refused call leaves the cursor row alone.
    locate(*m, 2, 2);
    int error = errorOf([&] { locate(*m, c.row, c.column); });
    EXPECT_EQ(error, c.valid ? 0 : errorInvalidArgument) << c.row << "," << c.column;
    EXPECT_EQ(m->screen.cursorRow, c.valid ? c.row : 2);
    // The longer form with its extra arguments must keep the same limits for row and column.
    EXPECT_EQ(errorOf([&] { locate(*m, c.row, c.column, 0, 6, 7); }),
              c.valid ? 0 : errorInvalidArgument);
  }
}

// cellText returns the first glyph that matches, so two equal glyphs would make it report the
// wrong letter.
TEST(ScreenFont, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int c = 33; c < 127; ++c) {
    const auto& g = glyph(static_cast<unsigned char>(c));
    EXPECT_NE(g, (std::array<std::uint8_t, 8>{})) << "blank glyph for " << static_cast<char>(c);
    EXPECT_TRUE(seen.insert(g).second) << "glyph of " << static_cast<char>(c) << " repeats";
  }
  // The blank glyph makes cellText read an empty cell as ' ' and not as '?'.
  EXPECT_EQ(glyph(' '), (std::array<std::uint8_t, 8>{}));
}

TEST(ScreenFont, GlyphsKeepTheGapToTheNextCell) {
  // The right column stays clear so that letters of a word never touch.
  for (int c = 32; c < 127; ++c) {
    if (c == '_') continue;  // the underline runs on into the next one
    for (std::uint8_t bits : glyph(static_cast<unsigned char>(c))) {
      // Bit 0x80 is the leftmost pixel of a glyph row, so bit 1 is the rightmost.
      EXPECT_EQ(bits & 1, 0) << static_cast<char>(c);
    }
  }
}

}  // namespace
}  // namespace zq::services
