#pragma once
// The game's files on this machine: a file read whole, a file replaced
// whole, the logs it writes as it runs, the player's own folders and the
// local time. Every call that can fail says why in words a player can act
// on, or "" when it did not fail. One implementation a kind of machine
// (posix_files.cpp; the web build uses it through its file system).

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zq::host {

struct FileRead {
  enum class Outcome { read, missing, notRegular, cannotOpen, cannotRead };
  Outcome outcome = Outcome::cannotOpen;
  std::string bytes;
  std::string why;  // for `cannotOpen` and `cannotRead`
};

// Reads the plain file at `path` (through a link) from its start up to and
// including its first `end` byte, or until it ends, but never more than
// `most` bytes. Never waits on a pipe or a device: anything but a plain
// file is `notRegular`, unread.
FileRead readFile(const std::filesystem::path& path, char end, std::size_t most);

// The file that `path` names: where a link there leads when that is a
// plain file (so that it is replaced there, and the link stays), else
// `path` itself.
std::filesystem::path linkedFile(const std::filesystem::path& path);

// Programs that take the lock of the same file take turns: taking it waits
// until no other program holds it, and it is held until the lock goes.
class FileLock {
 public:
  FileLock();
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // "" once the lock of `file` is held, or why it could not be taken (a
  // file system without locks).
  std::string take(const std::filesystem::path& file);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Replacing a file whole, as the score file and the screenshots are: the
// new bytes go to a fresh temporary file in the same folder, which is
// renamed over the name only once it is complete. No link is written
// through, and a name that is neither a file nor a link (a folder, a
// device, a pipe) is refused, never replaced.
class Replacement {
 public:
  Replacement();
  ~Replacement();  // unfinished, the temporary file is removed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Opens `folder` and creates `temp` in it to take the place of `name`; a
  // `temp` left by an earlier run is removed first (the entry itself, never
  // what a link points at). With `folderLinks` false no part of `folder`
  // may be a link. An existing file's permission bits are kept.
  std::string begin(const std::filesystem::path& folder, bool folderLinks, const std::string& name,
                    const std::string& temp);
  std::string write(std::string_view bytes);
  // Closes the temporary file, synced to the disk first when `sync`.
  std::string close(bool sync);
  // Puts the temporary file in the name's place.
  std::string rename();
  // Syncs the folder, so that the new name itself is on the disk.
  std::string syncFolder();

 private:
  struct State;  // the open folder and file, as the machine has them
  std::unique_ptr<State> state_;
};

// A temporary name for `name` that no other running program uses.
std::string temporaryName(const std::string& name);

// Removes what cut-short replacements of `name` left in `folder`, under
// the temporary names of any program and the older `name`.tmp: only plain
// files of this user's, never a link, a folder or anything else. Called
// with `name`'s lock held, so that no replacement still under way is
// taken for one.
void removeLeftovers(const std::filesystem::path& folder, const std::string& name);

// A log written as the game runs (the sound log, a recording), a line at a
// time, each written out at once.
class Log {
 public:
  virtual ~Log() = default;
  // false when `text` could not be written whole, with errno saying why (a
  // reader gone from a pipe is a failed write, "Broken pipe").
  virtual bool write(std::string_view text) = 0;
};

// The log at `path`, created or emptied; it may name a pipe or a terminal.
// Null when it cannot be opened.
std::unique_ptr<Log> openLog(const std::filesystem::path& path);

// Reads the file at `path` (a replay) from its start as it comes, a piece
// at a time, handing each to `take`; `path` may name a pipe, whose other end
// is waited for. "" once it was read to its end, else why not.
std::string readPieces(const std::filesystem::path& path,
                       const std::function<void(std::string_view)>& take);

// "" when files can be made and removed in `folder`, else why not.
std::string checkWritable(const std::filesystem::path& folder);

// The player's own folders as the desktop names them; empty when the
// machine names none.
std::filesystem::path dataFolder();
std::filesystem::path configFolder();
// The folder for the player's pictures: the one the desktop names, when it
// is there, else the home folder; empty when there is neither.
std::filesystem::path picturesFolder();

// `when` as the local date and time.
std::tm localTime(std::time_t when);

}  // namespace zq::host
