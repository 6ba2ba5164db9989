// `cmake --install` of the built game into a folder of its own: the program,
// the menu entry, the icons, the metainfo and the manual page land where the
// desktop looks, and each passes its format's checker.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "../support/program_run.h"
#include "services/png.h"
#include "shell/icon.h"
#include "shell/options.h"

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
  for (const char* doc : {"README", "copyright", "changelog.gz"}) {
    EXPECT_TRUE(fs::exists(prefix / "share/doc/zq" / doc)) << doc;
  }
  // The licence as Debian names it, and what the software centre shows.
  EXPECT_NE(readText(prefix / "share/doc/zq/copyright").find("\nLicense: Expat\n"),
            std::string::npos);
  const std::string info = readText(metainfo);
  for (const char* line : {"<content_attribute id=\"violence-cartoon\">mild</content_attribute>",
                           "<recommends>\n    <control>keyboard</control>",
                           "<supports>\n    <control>gamepad</control>"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line;
  }

  // The checkers the desktop and Debian use, each silent when all is well.
  const std::string quiet = " >'" + (prefix / "checked").string() + "' 2>&1";
  EXPECT_EQ(run("desktop-file-validate '" + entry.string() + "'" + quiet), 0)
      << readText(prefix / "checked");
  EXPECT_EQ(run("appstreamcli validate --no-net --pedantic '" + metainfo.string() + "'" + quiet), 0)
      << readText(prefix / "checked");
  EXPECT_EQ(run("gzip -dc '" + manual.string() + "' | mandoc -T lint -W warning" + quiet), 0)
      << readText(prefix / "checked");
}

// Where the manual page lists `option` as an entry (".B --fullscreen",
// ".BI --scale \" N\"", ".BR -h \", \" --help"): its entry's text up to the next one.
std::string manualEntry(const std::string& manual, const std::string& option) {
  static const std::regex item("\n\\.B[IR]? ");
  for (std::sregex_iterator at(manual.begin(), manual.end(), item), end; at != end; ++at) {
    const auto from = static_cast<std::size_t>(at->position() + at->length());
    const auto lineEnd = manual.find('\n', from);
    const std::string line = manual.substr(from, lineEnd - from);
    const auto found = line.find(option);
    if (found == std::string::npos) continue;
    const auto after = found + option.size();
    if (after < line.size() && line[after] != ' ' && line[after] != '"') continue;
    if (found > 0 && line[found - 1] != ' ') continue;
    return manual.substr(from, manual.find("\n.TP", from) - from);
  }
  return "";
}

// The manual page gives every option the usage gives, with the same ranges,
// and every exit status the program ends with.
TEST(Install, TheManualGivesEveryOptionItsRangeAndEveryExitStatus) {
  std::string manual = readText(fs::path(ZQ_SOURCE_DIR) / "data/zq.6");
  for (std::size_t at = 0; (at = manual.find("\\-", at)) != std::string::npos;) {
    manual.replace(at, 2, "-");
  }
  static const std::regex range("([0-9]+) to ([0-9]+)");
  std::istringstream usage(shell::usage());
  int options = 0;
  for (std::string line; std::getline(usage, line);) {
    if (!line.starts_with("  -")) continue;
    ++options;
    std::smatch stated;
    const bool ranged = std::regex_search(line, stated, range);
    std::istringstream names(line.substr(2, line.find("  ", 2) - 2));
    for (std::string name; std::getline(names, name, ',');) {
      name = name.substr(name.find('-'));
      const std::string option = name.substr(0, name.find(' '));
      const std::string entry = manualEntry(manual, option);
      EXPECT_FALSE(entry.empty()) << option << " is not in the manual";
      if (ranged) {
        EXPECT_NE(entry.find(stated.str()), std::string::npos) << entry;
      }
    }
  }
  EXPECT_GT(options, 10);

  const auto exit = manual.find("\n.SH EXIT STATUS\n");
  ASSERT_NE(exit, std::string::npos);
  const std::string statuses = manual.substr(exit, manual.find("\n.SH ", exit + 1) - exit);
  for (const char* status : {"\n.B 0\n", "\n.B 1\n", "\n.B 2\n"}) {
    EXPECT_NE(statuses.find(status), std::string::npos) << status << statuses;
  }
}

}  // namespace
}  // namespace zq::testing
