// Text on the graphics screen: the 40 x 25 grid, its scrolling window of
// rows 1 to 24 and the fixed row 25, and the two number formats.

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "services/machine.h"
#include "services/screen_pixels.h"

namespace zq::services {

namespace {

constexpr int cellSize = 8;
constexpr int windowRows = 24;

void scrollWindow(Screen& s) {
  auto rowBytes = detail::pixelIndex(0, cellSize);
  auto* top = s.pixels.data();
  std::copy(top + rowBytes, top + rowBytes * windowRows, top);
  std::fill(top + rowBytes * (windowRows - 1), top + rowBytes * windowRows, std::uint8_t{0});
  s.changed = true;
}

void newRow(Screen& s) {
  s.cursorColumn = 1;
  if (s.cursorRow < windowRows) {
    ++s.cursorRow;
  } else {
    // From row 24, and from row 25 outside the window, the window scrolls.
    scrollWindow(s);
    s.cursorRow = windowRows;
  }
}

void drawCharacter(Screen& s, unsigned char c) {
  const auto& rows = glyph(c);
  int left = (s.cursorColumn - 1) * cellSize;
  int top = (s.cursorRow - 1) * cellSize;
  for (int y = 0; y < cellSize; ++y) {
    auto* p = &s.pixels[detail::pixelIndex(left, top + y)];
    for (int x = 0; x < cellSize; ++x) {
      p[x] = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0 ? 3 : 0;
    }
  }
  s.changed = true;
}

void writeCharacters(Screen& s, std::string_view text) {
  for (char c : text) {
    drawCharacter(s, static_cast<unsigned char>(c));
    if (++s.cursorColumn > textColumns) newRow(s);
  }
}

// A text that does not fit in the rest of the row starts on the next one,
// unless the cursor is already at the row's start.
void wrapBefore(Screen& s, std::size_t length) {
  int left = textColumns - s.cursorColumn + 1;
  if (length > static_cast<std::size_t>(left) && s.cursorColumn != 1) newRow(s);
}

bool isTextFieldAt(std::string_view format, std::size_t i, std::size_t& width) {
  if (format[i] != '\\') return false;
  std::size_t j = i + 1;
  while (j < format.size() && format[j] == ' ') ++j;
  if (j >= format.size() || format[j] != '\\') return false;
  width = j - i + 1;
  return true;
}

enum class FieldKind { none, number, text, first };

struct Field {
  FieldKind kind = FieldKind::none;
  std::size_t width = 0;
};

Field fieldAt(std::string_view format, std::size_t i) {
  if (format[i] == '#') {
    std::size_t j = i;
    while (j < format.size() && format[j] == '#') ++j;
    return {FieldKind::number, j - i};
  }
  if (format[i] == '!') return {FieldKind::first, 1};
  std::size_t width = 0;
  if (isTextFieldAt(format, i, width)) return {FieldKind::text, width};
  return {};
}

// Hands the text of one item in its field to `emit`, piece by piece.
template <class Emit>
void formatItem(const Field& field, const UsingItem& item, Emit& emit) {
  if (field.kind == FieldKind::number) {
    const int* n = std::get_if<int>(&item);
    if (n == nullptr) detail::invalid("printUsing", "a text item for a number field");
    std::array<char, 16> digits{};
    auto length = static_cast<std::size_t>(
        std::to_chars(digits.data(), digits.data() + digits.size(), *n).ptr - digits.data());
    if (length > field.width) {
      emit("%");
    } else {
      for (std::size_t k = length; k < field.width; ++k) emit(" ");
    }
    emit(std::string_view(digits.data(), length));
    return;
  }
  const auto* text = std::get_if<std::string_view>(&item);
  if (text == nullptr) detail::invalid("printUsing", "a number item for a text field");
  std::string_view shown = text->substr(0, field.width);
  emit(shown);
  for (std::size_t k = shown.size(); k < field.width; ++k) emit(" ");
}

// Walks the format and the items, handing the text out in order.
template <class Emit>
void layOut(std::string_view format, std::initializer_list<UsingItem> items, Emit emit) {
  std::size_t i = 0;
  for (const UsingItem& item : items) {
    Field field;
    while (true) {
      if (i == format.size()) i = 0;  // items left: the format starts again
      field = fieldAt(format, i);
      if (field.kind != FieldKind::none) break;
      emit(format.substr(i++, 1));
    }
    formatItem(field, item, emit);
    i += field.width;
  }
  // The literal tail after the last item's field.
  while (i < format.size() && fieldAt(format, i).kind == FieldKind::none) {
    emit(format.substr(i++, 1));
  }
}

}  // namespace

void printText(Machine& m, std::string_view text, bool endOfLine) {
  Screen& s = m.screen;
  wrapBefore(s, text.size());
  writeCharacters(s, text);
  if (endOfLine) newRow(s);
}

void printNumber(Machine& m, int n) {
  Screen& s = m.screen;
  std::array<char, 16> text{};
  char* end = text.data();
  if (n >= 0) *end++ = ' ';  // the sign's place
  end = std::to_chars(end, text.data() + text.size() - 1, n).ptr;
  *end++ = ' ';
  std::string_view shown(text.data(), static_cast<std::size_t>(end - text.data()));
  wrapBefore(s, shown.size());
  writeCharacters(s, shown);
}

void printUsing(Machine& m, std::string_view format, std::initializer_list<UsingItem> items,
                bool endOfLine) {
  Screen& s = m.screen;
  bool hasField = false;
  for (std::size_t i = 0; i < format.size() && !hasField; ++i) {
    hasField = fieldAt(format, i).kind != FieldKind::none;
  }
  if (!hasField) detail::invalid("printUsing", "the format has no field");
  if (items.size() == 0) detail::invalid("printUsing", "no items to write");

  // A first walk finds a wrong item before anything is written.
  layOut(format, items, [](std::string_view) {});
  layOut(format, items, [&s](std::string_view piece) { writeCharacters(s, piece); });
  if (endOfLine) newRow(s);
}

}  // namespace zq::services
