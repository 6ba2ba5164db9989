// `cmake --install` of the built game into a folder of its own: the program,
// the menu entry, the icons and the manual page land where the desktop looks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/program_run.h"
#include "services/png.h"

namespace zq::testing {
namespace {

namespace fs = std::filesystem;

TEST(Install, PutsTheProgramTheMenuEntryTheIconsAndTheManualInPlace) {
  TempFolder prefix;
  const fs::path build = fs::path(ZQ_BINARY).parent_path();
  const std::string command = "cmake --install '" + build.string() + "' --prefix '" +
                              prefix.path().string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  EXPECT_TRUE(fs::exists(prefix / "bin/zq"));
  const std::string entry = readText(prefix / "share/applications/zq.desktop");
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
  for (const char* line : {"\nType=Application\n", "\nExec=zq\n", "\nIcon=zq\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  for (int size : {64, 128, 256}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const services::RgbImage icon =
        services::readPng(prefix / ("share/icons/hicolor/" + dir + "/apps/zq.png"));
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
  }
  const std::string manual = readText(prefix / "share/man/man6/zq.6");
  EXPECT_TRUE(manual.starts_with(".TH ZQ 6 ")) << manual.substr(0, 40);
}

}  // namespace
}  // namespace zq::testing
