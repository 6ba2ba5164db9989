#pragma once
// Running the built game as a player would, in a folder of its own, and
// comparing its screenshots with the golden pictures in tests/golden/.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "services/png.h"

namespace zq::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs the game with `arguments` (shell words) in `folder`; `environment`
// is put in front of the command ("A=1 B=2", or "env -u X" forms).
inline ProgramRun runGame(const std::filesystem::path& folder, const std::string& arguments,
                          const std::string& environment = "") {
  const std::filesystem::path out = folder / ".stdout";
  const std::filesystem::path err = folder / ".stderr";
  const std::string command = "cd '" + folder.string() + "' && " + environment + " '" +
                              std::string(ZQ_BINARY) + "' " + arguments + " </dev/null >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.out = readText(out);
  run.err = readText(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

inline std::filesystem::path goldenFolder() {
  return std::filesystem::path(ZQ_SOURCE_DIR) / "tests" / "golden";
}

// The arguments a golden picture is made with: tests/golden/<name>.args,
// where $GOLDEN stands for the golden folder (for replay files kept there).
inline std::string goldenArguments(const std::string& name) {
  std::string args = readText(goldenFolder() / (name + ".args"));
  while (!args.empty() && (args.back() == '\n' || args.back() == ' ')) args.pop_back();
  const std::string key = "$GOLDEN";
  for (auto at = args.find(key); at != std::string::npos; at = args.find(key, at)) {
    args.replace(at, key.size(), "'" + goldenFolder().string() + "'");
  }
  return args;
}

// Compares a screenshot with tests/golden/<name>.png pixel for pixel. On a
// difference the screenshot is kept beside the golden as <name>.png.new.
inline ::testing::AssertionResult matchesGolden(const std::filesystem::path& shot,
                                                const std::string& name) {
  const std::filesystem::path golden = goldenFolder() / (name + ".png");
  const services::RgbImage want = services::readPng(golden);
  const services::RgbImage got = services::readPng(shot);
  std::string difference;
  if (got.width != want.width || got.height != want.height) {
    difference = "size " + std::to_string(got.width) + "x" + std::to_string(got.height) +
                 " instead of " + std::to_string(want.width) + "x" + std::to_string(want.height);
  } else {
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < got.rgb.size(); i += 3) {
      if (got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] ||
          got.rgb[i + 2] != want.rgb[i + 2]) {
        if (differing++ == 0) first = i / 3;
      }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const auto w = static_cast<std::size_t>(want.width);
    difference = std::to_string(differing) + " pixels differ, the first at (" +
                 std::to_string(first % w) + ", " + std::to_string(first / w) + ")";
  }
  std::filesystem::path kept = golden;
  kept += ".new";
  std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
  return ::testing::AssertionFailure()
         << name << ": " << difference << "; the new picture is " << kept.string();
}

}  // namespace zq::testing
