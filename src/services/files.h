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
  std::shared_ptr<OpenFile> open;      // at most one open file
};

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
