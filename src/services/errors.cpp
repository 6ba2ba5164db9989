/*
 * Writes message lines for the player and turns raw file bytes into short printable text.
 * showField escapes byte by byte until its limit, and quoteField puts that result in quotes.
 */
#include "services/errors.h"

#include <array>
#include <cstdio>

namespace zq::services {

void complain(std::string_view text) {
  std::string line = "zq: ";
  line += text;
  line += '\n';
  // Written by size, so a NUL byte inside the text does not end the line early.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {

// One byte as it is shown.
std::string escaped(unsigned char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '"':
      return "\\\"";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (c >= ' ' && c <= '~') return std::string(1, static_cast<char>(c));
  constexpr std::array<char, 16> hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  // The high half picks the first digit: 0x1b gives hex[1] and hex[11], shown as \x1b.
  return {'\\', 'x', hex[c >> 4], hex[c & 15U]};
}

}  // namespace

std::string showField(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    std::string piece = escaped(static_cast<unsigned char>(c));
    // A piece goes in whole or not at all: after 38 characters a four-character escape would make
    // 42, so the text ends there.
    if (text.size() + piece.size() > shownLength) return text + "\u2026";
    text += piece;
  }
  return text;
}

std::string quoteField(std::string_view bytes) { return '"' + showField(bytes) + '"'; }

}  // namespace zq::services
