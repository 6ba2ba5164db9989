// Recordings are plain text, one event a line: "<ms> <event>", the game
// clock in milliseconds (decimals allowed) and never decreasing. A replay
// file comes from outside, so every line is checked before the game sees it.

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "host/files.h"
#include "services/errors.h"
#include "services/machine.h"

namespace zq::services {
namespace {

// A key that types something has a character and scan code 0; a key without one has character 0
// and is told apart by its scan code.
struct KeyName {
  std::string_view name;
  int character;
  int scanCode;
};

// Keys with a name; every other key is written as its character.
constexpr std::array<KeyName, 24> keyNames{{
    {"space", ' ', 0}, {"escape", 27, 0}, {"enter", 13, 0}, {"backspace", 8, 0}, {"up", 0, 72},
    {"down", 0, 80},   {"left", 0, 75},   {"right", 0, 77}, {"home", 0, 71},     {"end", 0, 79},
    {"pgup", 0, 73},   {"pgdn", 0, 81},   {"ins", 0, 82},   {"del", 0, 83},      {"f1", 0, 59},
    {"f2", 0, 60},     {"f3", 0, 61},     {"f4", 0, 62},    {"f5", 0, 63},       {"f6", 0, 64},
    {"f7", 0, 65},     {"f8", 0, 66},     {"f9", 0, 67},    {"f10", 0, 68},
}};

// Also keeps the change to microseconds far from overflow: the largest time becomes 10^15, well
// inside 64 bits.
constexpr std::int64_t longestMs = 1'000'000'000'000;  // about 31 years of game clock

// The space is left out because it separates words; a key line spells it "space", and a text line
// allows it separately.
bool printable(int c) { return c > ' ' && c <= '~'; }

bool blank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word; `rest` keeps what follows its one separator.
std::string_view nextWord(std::string_view& rest) {
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !blank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  // Dropping one separator and no more lets a text line begin with blanks: "text  hi" with two
  // spaces leaves " hi", and its space is typed.
  rest.remove_prefix(end < rest.size() ? end + 1 : end);
  return word;
}

// Reads one line from left to right, each call taking the next word off rest_. The words are views
// into the caller's text, which must outlive them. Whatever does not fit ends in error, which
// throws with the line's number.
class LineParser {
 public:
  LineParser(std::int64_t line, std::string_view text) : line_(line), rest_(text) {}

  [[noreturn]] void error(const std::string& message) const { throw ReplayError(line_, message); }

  std::string_view word(const char* what) {
    std::string_view w = nextWord(rest_);
    if (w.empty()) error("missing " + std::string(what));
    return w;
  }

  std::string_view rest() const { return rest_; }

  // Called after the last field, so that a line with words left over is refused instead of half
  // understood.
  void end() {
    std::string_view extra = nextWord(rest_);
    if (!extra.empty()) error("unexpected " + quoteField(extra) + " at the end of the line");
  }

  // Gives whole microseconds without floating point. "12.3456" is 12 ms and 345 us, and the 6
  // rounds it to 12346. A carry needs no special case: "12.9996" makes 999 + 1 = 1000, so 13000.
  std::int64_t time() {
    std::string_view w = word("time");
    std::int64_t ms = 0;
    std::int64_t fractionUs = 0;
    std::size_t dot = w.find('.');
    std::string_view whole = w.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : w.substr(dot + 1);
    // Both sides of a point need digits, so ".5", "5.", "-1" and "1.2.3" are all refused.
    bool digitsOnly = !whole.empty() &&
                      whole.find_first_not_of("0123456789") == std::string_view::npos &&
                      fraction.find_first_not_of("0123456789") == std::string_view::npos &&
                      (dot == std::string_view::npos || !fraction.empty());
    if (!digitsOnly) error("the time " + quoteField(w) + " is not a number of milliseconds");
    auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), ms);
    // A number too big for 64 bits shows in ec; longestMs stops those that fit but are still too
    // large.
    if (ec != std::errc() || ms > longestMs) error("the time " + quoteField(w) + " is too large");
    // Microseconds from the first three decimals, rounded by the fourth.
    for (std::size_t i = 0; i < 3; ++i) {
      // Missing decimals count as zeros, so "0.5" gives 500 and not 5.
      fractionUs = fractionUs * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    if (fraction.size() > 3 && fraction[3] >= '5') ++fractionUs;
    return ms * 1000 + fractionUs;
  }

  int stick() {
    std::string_view w = word("joystick (A or B)");
    if (w == "A") return 0;
    if (w == "B") return 1;
    error("the joystick " + quoteField(w) + " is not A or B");
  }

  // The range is that of one byte, which is what the replay's records keep for each axis.
  int count() {
    std::string_view w = word("joystick count (0 to 255)");
    int n = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    // The whole word must be used up, or "12x" would pass as 12.
    if (ec != std::errc() || end != w.data() + w.size() || n < 0 || n > 255) {
      error("the joystick count " + quoteField(w) + " is not a number from 0 to 255");
    }
    return n;
  }

 private:
  std::int64_t line_;
  std::string_view rest_;
};

host::Event keyEvent(int character, int scanCode) {
  host::Event e;
  e.kind = host::EventKind::key;
  e.character = character;
  e.scanCode = scanCode;
  return e;
}

// A single printable character stands for itself and is tried first, then the table, then the
// keypad names: "kp5" gives the character '5' with scan code 0, the same event as "5".
host::Event namedKey(LineParser& p) {
  std::string_view name = p.word("key name");
  if (name.size() == 1 && printable(static_cast<unsigned char>(name[0]))) {
    return keyEvent(static_cast<unsigned char>(name[0]), 0);
  }
  for (const KeyName& k : keyNames) {
    if (k.name == name) return keyEvent(k.character, k.scanCode);
  }
  // The keypad's digits type digits, whatever the Num Lock state.
  if (name.size() == 3 && name.substr(0, 2) == "kp" && name[2] >= '0' && name[2] <= '9') {
    return keyEvent(name[2], 0);
  }
  p.error("unknown key " + quoteField(name));
}

// A screenshot name from a replay file: a plain relative path inside the
// current folder, ending in ".png".
bool safeShotName(std::string_view file) {
  // Five characters are the least that leave something in front of ".png".
  if (file.size() < 5 || file.substr(file.size() - 4) != ".png") return false;
  if (file.front() == '/') return false;
  for (char c : file) {
    bool allowed =
        std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '/';
    if (!allowed) return false;
  }
  // Looks at each part between slashes. "../a.png" fails on its first part and "a//b.png" on the
  // empty one in the middle; "shots/a.png" passes.
  std::string_view rest = file;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

// Reads one line that is neither blank nor a comment and adds it to `out`. lastUs carries the time
// of the line before from call to call. A line is added only after all of it has been checked, so
// a malformed one leaves nothing behind in `out`.
void parseLine(std::int64_t number, std::string_view text, std::int64_t& lastUs, Replay& out) {
  LineParser p(number, text);
  ReplayLine line;
  line.us = p.time();
  // Equal times are allowed, since several events may fall in one moment. The replay stores the
  // difference from the line before, which therefore must not be negative.
  if (line.us < lastUs) p.error("the time goes backwards");
  lastUs = line.us;
  std::string_view event = p.word("event");
  host::Event& e = line.event;
  if (event == "key") {
    e = namedKey(p);
  } else if (event == "text") {
    // Everything after the one separator is typed as it stands, trailing blanks included. That is
    // why this branch returns without calling end, which would take the characters for extra
    // words.
    std::string_view chars = p.rest();
    if (chars.empty()) p.error("missing the characters to type");
    for (char c : chars) {
      if (c != ' ' && !printable(static_cast<unsigned char>(c))) {
        p.error("text holds a character that is not a printable key");
      }
    }
    out.addText(line.us, chars);
    return;
  } else if (event == "stick") {
    e.kind = host::EventKind::stick;
    e.stick = p.stick();
    e.x = p.count();
    e.y = p.count();
  } else if (event == "button") {
    e.kind = host::EventKind::button;
    e.stick = p.stick();
    std::string_view state = p.word("button state (down or up)");
    if (state != "down" && state != "up")
      p.error("the button state " + quoteField(state) + " is not down or up");
    e.down = state == "down";
  } else if (event == "attach" || event == "detach") {
    e.kind = event == "attach" ? host::EventKind::attach : host::EventKind::detach;
    e.stick = p.stick();
  } else if (event == "shot") {
    std::string_view file = p.word("screenshot file");
    if (!safeShotName(file)) {
      p.error("the screenshot file " + quoteField(file) +
              " is not a plain relative path ending in .png");
    }
    line.shot = true;
    line.shotFile = file;
  } else {
    p.error("unknown event " + quoteField(event));
  }
  p.end();
  out.add(line);
}

// Cuts a replay's text, as it comes in pieces, into lines and reads each.
// A line longer than longestReplayLine is refused as soon as it is.
class LineReader {
 public:
  // A line that lies whole within a piece is parsed in place; only one cut by a piece's end is
  // copied to partial_. With "10 key a\n20 ke" and then "y b\n", the first line is read directly,
  // "20 ke" waits, and the second call completes it to "20 key b".
  void feed(std::string_view piece) {
    while (!piece.empty()) {
      const std::size_t end = piece.find('\n');
      const std::string_view part = piece.substr(0, end);
      // Tested before the append, so partial_ never grows past the limit even if no line feed ever
      // comes. The line has not been counted yet, hence number_ + 1 in the message.
      if (partial_.size() + part.size() > longestReplayLine) {
        throw ReplayError(
            number_ + 1, "the line is longer than " + std::to_string(longestReplayLine) + " bytes");
      }
      if (end == std::string_view::npos) {
        partial_.append(part);
        return;
      }
      if (partial_.empty()) {
        line(part);
      } else {
        partial_.append(part);
        line(partial_);
        // Emptied only after the line is parsed, because the parser works on views into partial_.
        partial_.clear();
      }
      piece.remove_prefix(end + 1);
    }
  }

  // The last line needs no line feed.
  Replay finish() {
    // The lines are then moved out, so a reader is finished once and not fed again.
    if (!partial_.empty()) line(partial_);
    return std::move(lines_);
  }

 private:
  void line(std::string_view text) {
    // Blank lines and comments are counted too, so that the number in an error is the line's place
    // in the file.
    ++number_;
    // Takes the carriage return off a line that ends in CR LF; a text line would otherwise refuse
    // it as unprintable.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || text[first] == '#') return;
    // Leading blanks are cut but trailing ones stay, because on a text line they are keys to type.
    parseLine(number_, text.substr(first), lastUs_, lines_);
  }

  Replay lines_;
  std::string partial_;
  std::int64_t number_ = 0;
  std::int64_t lastUs_ = 0;
};

// The inverse of LineParser::time, with no needless zeros: 12000 us is "12", 1500 is "1.5".
std::string formatTime(std::int64_t us) {
  std::string text = std::to_string(us / 1000);
  if (int fraction = static_cast<int>(us % 1000); fraction != 0) {
    // Adding 1000 keeps the leading zeros: 5 becomes "1005", then "005", and the time ends in
    // ".005". The loop that trims zeros stops because the fraction is not 0.
    std::string digits = std::to_string(1000 + fraction).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// Gives the name namedKey reads back, or "" for a key that has none, such as character 9.
std::string formatKey(const host::Event& e) {
  for (const KeyName& k : keyNames) {
    // A key with a character is matched by that alone, whatever its scan code; the scan code
    // decides only when the character is 0, as it is for all the arrows and function keys.
    if (k.character == e.character && (e.character != 0 || k.scanCode == e.scanCode)) {
      return std::string(k.name);
    }
  }
  if (printable(e.character)) return std::string(1, static_cast<char>(e.character));
  return "";
}

std::string stickName(int stick) { return stick == 0 ? "A" : "B"; }

// The event as parseLine reads it, without the time. "" means that the event has no place in a
// recording, and recordEvent then writes nothing.
std::string formatEvent(const host::Event& e) {
  switch (e.kind) {
    case host::EventKind::key:
      if (std::string name = formatKey(e); !name.empty()) return "key " + name;
      return "";
    case host::EventKind::stick:
      return "stick " + stickName(e.stick) + " " + std::to_string(e.x) + " " + std::to_string(e.y);
    case host::EventKind::button:
      return "button " + stickName(e.stick) + (e.down ? " down" : " up");
    case host::EventKind::attach:
      return "attach " + stickName(e.stick);
    case host::EventKind::detach:
      return "detach " + stickName(e.stick);
    case host::EventKind::quit:
    case host::EventKind::screenshot:
      return "";
  }
  return "";
}

}  // namespace

// Takes the whole text as a single piece, so at most a last line without a line feed is copied.
Replay parseReplay(std::string_view text) {
  LineReader reader;
  reader.feed(text);
  return reader.finish();
}

std::string formatReplayLine(const ReplayLine& line) {
  std::string event = line.shot ? "shot " + line.shotFile : formatEvent(line.event);
  return formatTime(line.us) + " " + event;
}

void checkWritten(bool written, const std::string& what, const std::string& file) {
  if (written) return;
  // Taken before the message is put together, which could change errno. Callers set errno to 0
  // before they write, so that an older error is not blamed; a 0 here gives the general wording.
  const int error = errno;
  throw LogWriteError(what + " " + file + " could not be written (" +
                      (error != 0 ? std::strerror(error) : "the write failed") + ")");
}

void startRecording(Machine& m, const std::filesystem::path& file) {
  std::unique_ptr<host::Log> out = host::openLog(file);
  if (!out) throw std::runtime_error("cannot write the recording " + file.string());
  errno = 0;
  // The line starts with '#', so a replay skips it. The log is handed to the machine only after
  // this succeeds; if it throws, m.recording is unchanged.
  checkWritten(out->write("# zq recording: <ms> <event>, one a line; replay it with --replay\n"),
               "the recording", file.string());
  m.recording.record = std::move(out);
  m.recording.recordName = file.string();
}

// Does nothing when no recording runs. The time written is the game clock's at the call, which is
// the moment a replay will give the event back.
void recordEvent(Machine& m, const host::Event& e) {
  host::Log* out = m.recording.record.get();
  if (out == nullptr) return;
  std::string event = formatEvent(e);
  if (event.empty()) return;
  // The line of formatReplayLine, written at once.
  std::string line = formatTime(m.clock.nowUs);
  line += ' ';
  line += event;
  line += '\n';
  errno = 0;
  checkWritten(out->write(line), "the recording", m.recording.recordName);
}

void loadReplay(Machine& m, const std::filesystem::path& file) {
  std::error_code ignored;
  // If the check itself fails, as for a missing file, it counts as no folder, and the read below
  // reports the reason.
  std::string why = std::filesystem::is_directory(file, ignored) ? "it is a folder" : "";
  // Read a piece at a time: the text is never held whole.
  LineReader reader;
  // Covers finish as well as the reading, since a last line without a line feed is parsed only
  // there.
  try {
    if (why.empty()) {
      why = host::readPieces(file, [&reader](std::string_view piece) { reader.feed(piece); });
    }
    // Reached only after the whole file was read, so a failed read or a bad line leaves the
    // machine's replay as it was.
    if (why.empty()) m.recording.replay = reader.finish();
  } catch (const ReplayError& e) {
    // The reader knows only line numbers, so the file's name is added here; the number is passed
    // on for line().
    throw ReplayError(e.line(),
                      file.string() + " line " + std::to_string(e.line()) + ": " + e.what());
  }
  if (!why.empty()) {
    throw std::runtime_error("cannot read the replay file " + file.string() + " (" + why + ")");
  }
}

std::int64_t replayEndUs(const Machine& m) { return m.recording.replay.lastUs(); }

}  // namespace zq::services
