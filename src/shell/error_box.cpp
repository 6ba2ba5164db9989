// An error that ends the program, shown in a box on the last screen in the
// game's own characters until the player has seen it.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "play/game.h"
#include "services/screen.h"
#include "shell/shell.h"

namespace zq::shell {

namespace {

constexpr int cell = 8;
// The box takes the columns 4 to 37; its text the columns 5 to 36.
constexpr int boxFirstColumn = 4;
constexpr int boxLastColumn = 37;
constexpr int textColumn = boxFirstColumn + 1;
constexpr std::size_t lineWidth = boxLastColumn - boxFirstColumn - 1;
// Above the text the border's row and a blank one; below it a blank row,
// the OK's, a row of space beneath the button and the border's.
constexpr int rowsAroundText = 6;
// One row of the old screen stays in sight above the box and below it.
constexpr std::size_t mostLines = services::textRows - rowsAroundText - 2;

// The character set is printable ASCII: what a message holds beyond it
// (the ellipsis of a shortened file name) is spelt in ASCII.
std::string printable(std::string_view message) {
  std::string text;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message.substr(i, 3) == "\u2026") {
      text += "...";
      i += 2;
    } else if (const auto c = static_cast<unsigned char>(message[i]); c == '\n' || c >= 127) {
      text += c == '\n' ? '\n' : '?';
    } else {
      text += c < ' ' ? ' ' : static_cast<char>(c);
    }
  }
  return text;
}

// Where the line that `rest` starts breaks: at the last space that lets
// it fit, else just after its last slash that fits, else where it is full.
std::size_t breakAt(std::string_view rest, std::size_t width) {
  if (const auto space = rest.substr(0, width + 1).rfind(' ');
      space != std::string_view::npos && space > 0) {
    return space;
  }
  if (const auto slash = rest.substr(0, width).rfind('/');
      slash != std::string_view::npos && slash > 0) {
    return slash + 1;
  }
  return width;
}

void fillRows(services::Machine& m, int firstRow, int lastRow) {
  const int left = (boxFirstColumn - 1) * cell;
  const int right = boxLastColumn * cell - 1;
  for (int y = (firstRow - 1) * cell; y < lastRow * cell; ++y) {
    services::drawLine(m, left, y, right, y, 0);
  }
}

}  // namespace

std::vector<std::string> wrapMessage(std::string_view message, std::size_t width) {
  std::vector<std::string> lines;
  const std::string text = printable(message);
  std::string_view paragraphs = text;
  while (!paragraphs.empty()) {
    const std::size_t end = std::min(paragraphs.find('\n'), paragraphs.size());
    std::string_view rest = paragraphs.substr(0, end);
    paragraphs.remove_prefix(std::min(end + 1, paragraphs.size()));
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    if (rest.empty()) lines.emplace_back();
    while (!rest.empty()) {
      const std::size_t at = rest.size() <= width ? rest.size() : breakAt(rest, width);
      std::string_view line = rest.substr(0, at);
      while (line.back() == ' ') line.remove_suffix(1);
      lines.emplace_back(line);
      rest.remove_prefix(at);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
  }
  return lines;
}

void showError(Game& g, const std::string& message) {
  services::Machine& m = g.m;
  std::vector<std::string> lines = wrapMessage(message, lineWidth);
  if (lines.size() > mostLines) {
    lines.resize(mostLines);
    std::string& last = lines.back();
    last = last.substr(0, lineWidth - 3) + "...";
  }
  // The start-up colours, in which the text reads well whatever colours
  // the game was showing.
  services::setColours(m, 0, 1);
  const int rows = static_cast<int>(lines.size()) + rowsAroundText;
  const int top = (services::textRows - rows) / 2 + 1;
  const int bottom = top + rows - 1;
  fillRows(m, top, bottom);
  const int half = cell / 2;
  services::drawBox(m, (boxFirstColumn - 1) * cell + half - 1, (top - 1) * cell + half - 1,
                    boxLastColumn * cell - half, bottom * cell - half, 3);
  int row = top + 2;
  for (const std::string& line : lines) {
    services::locate(m, row++, textColumn);
    services::printText(m, line);
  }
  // The OK, in a button of its own.
  const int okRow = row + 1;
  const int okColumn = services::textColumns / 2 - 1;
  services::locate(m, okRow, okColumn);
  services::printText(m, " OK ");
  services::drawBox(m, (okColumn - 1) * cell - 2, (okRow - 1) * cell - 3, (okColumn + 3) * cell + 1,
                    okRow * cell + 1, 2);
  services::presentScreen(m);
  m.host->showError("zq", message);
}

}  // namespace zq::shell
