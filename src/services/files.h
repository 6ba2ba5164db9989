#pragma once
// One sequential text file in the game's folder, with the file's exact bytes.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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

void fileOpenInput(Machine& m, std::string_view name);
void fileOpenOutput(Machine& m, std::string_view name);
std::string fileReadLine(Machine& m);
int fileReadNumber(Machine& m);
void fileWriteLine(Machine& m, std::string_view text);
void fileWriteNumber(Machine& m, int n);
void fileClose(Machine& m);
// Removes the temporary file that a save of `name` cut short left behind.
void fileRemoveLeftover(Machine& m, std::string_view name);

}  // namespace zq::services
