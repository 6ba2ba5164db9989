#pragma once
// One sequential text file in the game's folder, with the file's exact bytes.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace zq::host {
class FileLock;
}

namespace zq::services {

struct Machine;
struct OpenFile;  // the channel's state, private to files.cpp

struct FileChannel {
  std::filesystem::path folder = ".";  // where the game's files live
  bool folderChosen = false;           // by the player: messages then name it
  std::shared_ptr<OpenFile> open;      // at most one open file
};

// The player's own folder for the game's files: $XDG_DATA_HOME/zq, or
// ~/.local/share/zq when XDG_DATA_HOME is unset or not an absolute path.
// Fails with error 75 when neither it nor HOME says where that is.
std::filesystem::path userDataFolder();

// Makes `folder` the home of the game's files, creating it when missing.
// Fails with error 75, naming it, when it cannot be made, is not a folder or
// cannot be written.
void useFolder(Machine& m, const std::filesystem::path& folder);

// Opens `name` for reading, up to its end-of-file byte but no more than
// `most` bytes of it: what a longer file holds beyond them is never read.
void fileOpenInput(Machine& m, std::string_view name,
                   std::size_t most = std::numeric_limits<std::size_t>::max());
// Opens `name` for writing. A name that is a link to a plain file is saved
// where the link leads, and the link stays.
void fileOpenOutput(Machine& m, std::string_view name);
std::string fileReadLine(Machine& m);
int fileReadNumber(Machine& m);
void fileWriteLine(Machine& m, std::string_view text);
void fileWriteNumber(Machine& m, int n);
void fileClose(Machine& m);
// Removes the temporary files that saves of `name` cut short left behind;
// only with `name`'s lock held.
void fileRemoveLeftover(Machine& m, std::string_view name);

// While it lives, no other game holds the lock of `name` in the game's
// folder: games sharing a folder read and save it in turn. On a file
// system without locks the games go on without one.
class FileLock {
 public:
  FileLock(Machine& m, std::string_view name);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  std::unique_ptr<host::FileLock> lock_;
  bool held_ = false;
};

}  // namespace zq::services
