// `cmake --install` of the built game into a folder of its own: the program,
// the menu entry, the icons, the metainfo and the manual page land where the
// desktop looks, and each passes its format's checker.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/program_run.h"
#include "services/png.h"
#include "shell/icon.h"

namespace zq::testing {
namespace {

namespace fs = std::filesystem;

int run(const std::string& command) {
  const int raw = std::system(command.c_str());
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Install, PutsTheProgramTheMenuEntryTheIconsAndTheManualInPlace) {
  TempFolder prefix;
  const fs::path build = fs::path(ZQ_BINARY).parent_path();
  ASSERT_EQ(run("cmake --install '" + build.string() + "' --prefix '" + prefix.path().string() +
                "' >/dev/null 2>&1"),
            0);

  EXPECT_TRUE(fs::exists(prefix / "bin/zq"));
  const fs::path entry = prefix / "share/applications/zq.desktop";
  const std::string text = readText(entry);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  // Started from the menu, the game keeps its table in the player's own folder.
  for (const char* line : {"\nType=Application\n", "\nExec=zq --user-folder\n", "\nIcon=zq\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  for (int size : shell::iconSizes) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const services::RgbaImage icon =
        services::readPngWithAlpha(prefix / ("share/icons/hicolor/" + dir + "/apps/zq.png"));
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
  }
  const fs::path manual = prefix / "share/man/man6/zq.6.gz";
  const fs::path metainfo = prefix / "share/metainfo/org.example.zq.metainfo.xml";
  EXPECT_EQ(run("gzip -dc '" + manual.string() + "' | head -c 9 | grep -qx '.TH ZQ 6 '"), 0);
  EXPECT_TRUE(fs::exists(prefix / "share/doc/zq/copyright"));
  EXPECT_TRUE(fs::exists(prefix / "share/doc/zq/changelog.gz"));

  // The checkers the desktop and Debian use, each silent when all is well.
  const std::string quiet = " >'" + (prefix / "checked").string() + "' 2>&1";
  EXPECT_EQ(run("desktop-file-validate '" + entry.string() + "'" + quiet), 0)
      << readText(prefix / "checked");
  EXPECT_EQ(run("appstreamcli validate --no-net --pedantic '" + metainfo.string() + "'" + quiet), 0)
      << readText(prefix / "checked");
  EXPECT_EQ(run("gzip -dc '" + manual.string() + "' | mandoc -T lint -W warning" + quiet), 0)
      << readText(prefix / "checked");
}

}  // namespace
}  // namespace zq::testing
