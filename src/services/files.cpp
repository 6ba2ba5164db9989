#include "services/files.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "host/files.h"
#include "services/errors.h"
#include "services/machine.h"

namespace zq::services {

namespace {

constexpr char endOfFile = '\x1a';
constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr std::size_t longestLine = 255;

// Where `name` is saved: the file a link there leads to, or the name in the
// game's folder.
std::filesystem::path savedFile(const Machine& m, std::string_view name) {
  return host::linkedFile(m.files.folder / std::string(name));
}

// A file as the player is told of it: its name, and the folder when the
// player chose one.
std::string shownName(const Machine& m, std::string_view name) {
  if (!m.files.folderChosen) return quoteField(name);
  return quoteField(name) + " in " + quoteField(m.files.folder.string());
}

}  // namespace

// A file opened for reading holds its bytes up to the end-of-file byte; a
// file opened for writing goes to a temporary file beside it, which takes
// the old one's place only when it is closed complete.
struct OpenFile {
  std::string name;
  std::string shown;  // quoted, and with its folder when the player chose one
  bool writing = false;
  std::string data;
  std::size_t pos = 0;
  int line = 1;
  std::size_t lineStart = 0;  // where the line being read begins
  bool lineCut = false;       // the last line read stopped at its longest
  host::Replacement replacement;

  // A damaged line: one whose line end is a line feed alone is named as such
  // whatever went wrong on it, as that is what a person can put right.
  [[noreturn]] void failAt(int number, const std::string& what) const {
    bool lineFeedAlone =
        std::string_view(data).substr(lineStart, pos - lineStart).find('\n') != std::string::npos;
    fail(number, shown + " line " + std::to_string(line) + ": " +
                     (lineFeedAlone ? "lines must end in CR LF" : what));
  }
};

namespace {

void checkNoneOpen(const Machine& m) {
  if (m.files.open) {
    fail(errorInvalidArgument, m.files.open->shown + " is still open");
  }
}

OpenFile& openFor(Machine& m, bool writing) {
  if (!m.files.open || m.files.open->writing != writing) {
    fail(errorInvalidArgument,
         writing ? "no file is open for writing" : "no file is open for reading");
  }
  return *m.files.open;
}

// Writes all of `bytes`; on failure the write is abandoned and reported.
void writeAll(Machine& m, std::string_view bytes) {
  OpenFile& f = openFor(m, true);
  if (std::string why = f.replacement.write(bytes); !why.empty()) {
    std::string message = f.shown + " could not be written (" + why + ")";
    m.files.open.reset();
    fail(errorFileAccess, message);
  }
}

bool atEnd(const OpenFile& f) { return f.pos >= f.data.size(); }

// Consumes a carriage return and the line feed after it.
void consumeLineEnd(OpenFile& f) {
  if (atEnd(f) || f.data[f.pos] != carriageReturn) return;
  ++f.pos;
  ++f.line;
  if (!atEnd(f) && f.data[f.pos] == lineFeed) ++f.pos;
  f.lineStart = f.pos;
}

// A decimal number as the game writes and reads it: a sign, digits, a
// fraction and an exponent; the field must be all of it.
bool parseDecimal(std::string_view field, double& value) {
  std::string text(field);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    text[i++] = 'e';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i, ++exponentDigits;
    }
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  // The game never leaves the C locale, so strtod reads the point as a point.
  // A value too large, or too small to tell from zero, counts as infinite.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  if (errno == ERANGE && (std::isinf(value) || value == 0)) {
    value = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return end == text.c_str() + text.size();
}

}  // namespace

std::filesystem::path userDataFolder() {
  const std::filesystem::path data = host::dataFolder();
  if (data.empty()) {
    fail(errorFileAccess,
         "no folder of your own for the scores: neither XDG_DATA_HOME nor HOME names one");
  }
  return data / "zq";
}

void useFolder(Machine& m, const std::filesystem::path& folder) {
  const std::string shown = "the folder " + quoteField(folder.string());
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) fail(errorFileAccess, shown + " could not be made (" + ec.message() + ")");
  }
  if (!std::filesystem::is_directory(folder, ec)) fail(errorFileAccess, shown + " is not a folder");
  if (std::string why = host::checkWritable(folder); !why.empty()) {
    fail(errorFileAccess, shown + " cannot be written (" + why + ")");
  }
  m.files.folder = folder;
  m.files.folderChosen = true;
}

void fileOpenInput(Machine& m, std::string_view name, std::size_t most) {
  checkNoneOpen(m);
  auto f = std::make_shared<OpenFile>();
  f->name = name;
  f->shown = shownName(m, name);
  // Reading stops at the end-of-file byte.
  host::FileRead read = host::readFile(m.files.folder / std::string(name), endOfFile, most);
  switch (read.outcome) {
    case host::FileRead::Outcome::read:
      break;
    case host::FileRead::Outcome::missing:
      fail(errorFileNotFound, f->shown + ": file not found");
    case host::FileRead::Outcome::notRegular:
      fail(errorFileAccess, f->shown + " could not be opened (it is not a regular file)");
    case host::FileRead::Outcome::cannotOpen:
      fail(errorFileAccess, f->shown + " could not be opened (" + read.why + ")");
    case host::FileRead::Outcome::cannotRead:
      fail(errorFileAccess, f->shown + " could not be read (" + read.why + ")");
  }
  f->data = std::move(read.bytes);
  if (!f->data.empty() && f->data.back() == endOfFile) f->data.pop_back();
  m.files.open = std::move(f);
}

void fileOpenOutput(Machine& m, std::string_view name) {
  checkNoneOpen(m);
  auto f = std::make_shared<OpenFile>();
  f->name = name;
  f->shown = shownName(m, name);
  f->writing = true;
  const std::filesystem::path file = savedFile(m, name);
  const std::string saved = file.filename().string();
  std::string why =
      f->replacement.begin(file.parent_path(), true, saved, host::temporaryName(saved));
  if (!why.empty()) fail(errorFileAccess, f->shown + " could not be created (" + why + ")");
  m.files.open = std::move(f);
}

std::string fileReadLine(Machine& m) {
  OpenFile& f = openFor(m, false);
  if (atEnd(f)) f.failAt(errorReadPastEnd, "read past the end of the file");
  std::size_t start = f.pos;
  while (!atEnd(f) && f.data[f.pos] != carriageReturn && f.pos - start < longestLine) ++f.pos;
  std::string text = f.data.substr(start, f.pos - start);
  f.lineCut = !atEnd(f) && f.data[f.pos] != carriageReturn;
  consumeLineEnd(f);
  return text;
}

int fileReadNumber(Machine& m) {
  OpenFile& f = openFor(m, false);
  // Not a number after all, but the rest of a line too long for a name.
  if (std::exchange(f.lineCut, false)) {
    f.failAt(errorInvalidArgument,
             "the line is longer than " + std::to_string(longestLine) + " characters");
  }
  while (!atEnd(f) && f.data[f.pos] == ' ') ++f.pos;
  if (atEnd(f)) f.failAt(errorReadPastEnd, "read past the end of the file");
  std::size_t start = f.pos;
  while (!atEnd(f) && f.data[f.pos] != ' ' && f.data[f.pos] != ',' &&
         f.data[f.pos] != carriageReturn) {
    ++f.pos;
  }
  std::string_view field = std::string_view(f.data).substr(start, f.pos - start);
  double value = 0;
  if (!parseDecimal(field, value))
    f.failAt(errorInvalidArgument, quoteField(field) + " is not a number");
  double rounded = std::round(value);
  if (!(rounded >= -32768 && rounded <= 32767)) {
    f.failAt(errorInvalidArgument,
             showField(field) + " is outside the range of a number (-32768 to 32767)");
  }
  while (!atEnd(f) && f.data[f.pos] == ' ') ++f.pos;
  if (!atEnd(f) && f.data[f.pos] == ',') {
    ++f.pos;
  } else {
    consumeLineEnd(f);
  }
  return static_cast<int>(rounded);
}

void fileWriteLine(Machine& m, std::string_view text) {
  std::string bytes(text);
  bytes += "\r\n";
  writeAll(m, bytes);
}

void fileWriteNumber(Machine& m, int n) {
  // List form: a space or a minus sign, the digits, a space.
  long long wide = n;
  std::string bytes(1, wide < 0 ? '-' : ' ');
  bytes += std::to_string(wide < 0 ? -wide : wide);
  bytes += " \r\n";
  writeAll(m, bytes);
}

void fileClose(Machine& m) {
  if (!m.files.open) fail(errorInvalidArgument, "no file is open");
  if (!m.files.open->writing) {
    m.files.open.reset();
    return;
  }
  writeAll(m, std::string_view(&endOfFile, 1));
  std::shared_ptr<OpenFile> f = std::move(m.files.open);
  std::string why = f->replacement.close(true);
  if (why.empty()) why = f->replacement.rename();
  if (!why.empty()) fail(errorFileAccess, f->shown + " could not be saved (" + why + ")");
  // The new table is in place; only a crash of the machine could still lose it.
  why = f->replacement.syncFolder();
  if (!why.empty()) {
    complain(f->shown + " was saved, but its folder could not be synced (" + why + ")");
  }
}

// A temporary file that a run ended while saving left behind goes, when it
// is a plain file of this user's; a link or anything else stays.
void fileRemoveLeftover(Machine& m, std::string_view name) {
  const std::filesystem::path file = savedFile(m, name);
  host::removeLeftovers(file.parent_path(), file.filename().string());
}

FileLock::FileLock(Machine& m, std::string_view name)
    : lock_(std::make_unique<host::FileLock>()), held_(lock_->take(savedFile(m, name)).empty()) {}

FileLock::~FileLock() = default;

}  // namespace zq::services
