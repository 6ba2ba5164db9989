// Text on the graphics screen: the 40 x 25 grid, its scrolling window of
// rows 1 to 24 and the fixed row 25, and the two number formats.

#include <algorithm>
#include <string>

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

std::string formatItem(const Field& field, const UsingItem& item) {
  if (field.kind == FieldKind::number) {
    const int* n = std::get_if<int>(&item);
    if (n == nullptr) detail::invalid("printUsing", "a text item for a number field");
    std::string digits = std::to_string(*n);
    if (digits.size() > field.width) return "%" + digits;
    return std::string(field.width - digits.size(), ' ') + digits;
  }
  const auto* text = std::get_if<std::string_view>(&item);
  if (text == nullptr) detail::invalid("printUsing", "a number item for a text field");
  std::string out(text->substr(0, field.width));
  out.resize(field.width, ' ');
  return out;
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
  std::string text(n >= 0 ? 1 : 0, ' ');  // the sign's place
  text += std::to_string(n);
  text += ' ';
  wrapBefore(s, text.size());
  writeCharacters(s, text);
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

  std::string out;
  std::size_t i = 0;
  for (const UsingItem& item : items) {
    Field field;
    while (true) {
      if (i == format.size()) i = 0;  // items left: the format starts again
      field = fieldAt(format, i);
      if (field.kind != FieldKind::none) break;
      out += format[i++];
    }
    out += formatItem(field, item);
    i += field.width;
  }
  // The literal tail after the last item's field.
  while (i < format.size() && fieldAt(format, i).kind == FieldKind::none) out += format[i++];
  writeCharacters(s, out);
  if (endOfLine) newRow(s);
}

}  // namespace zq::services
