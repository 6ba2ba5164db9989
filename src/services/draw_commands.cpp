// The graphics command language: C (colour), M (move to or by), R and D
// (move right and down), B (the next move does not draw).

#include <cctype>
#include <limits>
#include <string>

#include "services/machine.h"
#include "services/screen_pixels.h"

namespace zq::services {

namespace {

constexpr std::string_view op = "drawCommands";
constexpr int maxDigits = 5;

struct Parser {
  std::string_view text;
  std::size_t at = 0;

  bool atEnd() const { return at >= text.size(); }
  char peek() const { return atEnd() ? '\0' : text[at]; }
  void skipSpaces() {
    while (peek() == ' ') ++at;
  }
};

bool startsNumber(char c) {
  return c == '+' || c == '-' || c == '=' || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// An optional "=", an optional sign and one to five digits; a ";" right
// after the digits is part of the number.
int readNumber(Parser& p, char command) {
  p.skipSpaces();
  if (p.peek() == '=') ++p.at;
  bool negative = false;
  if (p.peek() == '+' || p.peek() == '-') negative = p.text[p.at++] == '-';
  int digits = 0;
  int value = 0;
  while (std::isdigit(static_cast<unsigned char>(p.peek())) != 0) {
    if (++digits > maxDigits) {
      detail::invalid(op, std::string("number of more than 5 digits after \"") + command + "\"");
    }
    value = value * 10 + (p.text[p.at++] - '0');
  }
  if (digits == 0) detail::invalid(op, std::string("number expected after \"") + command + "\"");
  if (p.peek() == ';') ++p.at;
  return negative ? -value : value;
}

// The pen is kept within 16-bit positions, as the game's numbers are.
int penCoordinate(long long v) {
  if (v < std::numeric_limits<std::int16_t>::min() ||
      v > std::numeric_limits<std::int16_t>::max()) {
    detail::invalid(op, "pen position " + std::to_string(v) + " out of range");
  }
  return static_cast<int>(v);
}

}  // namespace

void drawCommands(Machine& m, std::string_view commands) {
  Screen& s = m.screen;
  Parser p{commands};
  bool blind = false;
  while (!p.atEnd()) {
    char c = p.text[p.at++];
    if (c == ' ' || c == ';') continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    long long toX = s.lastX;
    long long toY = s.lastY;
    switch (letter) {
      case 'B':
        blind = true;
        continue;
      case 'C': {
        int colour = readNumber(p, letter);
        detail::checkColour(op, colour);
        s.drawColour = colour;
        continue;
      }
      case 'M': {
        p.skipSpaces();
        bool relative = p.peek() == '+' || p.peek() == '-';
        int x = readNumber(p, letter);
        p.skipSpaces();
        if (p.peek() != ',') detail::invalid(op, "\"M\" without \",\"");
        ++p.at;
        int y = readNumber(p, letter);
        toX = relative ? toX + x : x;
        toY = relative ? toY + y : y;
        break;
      }
      case 'R':
      case 'D': {
        p.skipSpaces();
        int n = startsNumber(p.peek()) ? readNumber(p, letter) : 1;
        (letter == 'R' ? toX : toY) += n;
        break;
      }
      default:
        detail::invalid(op, std::string("unknown command \"") + c + "\"");
    }
    int x = penCoordinate(toX);
    int y = penCoordinate(toY);
    if (!blind) detail::line(s, s.lastX, s.lastY, x, y, s.drawColour);
    s.lastX = x;
    s.lastY = y;
    blind = false;
  }
}

}  // namespace zq::services
