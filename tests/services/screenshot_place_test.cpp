// Where a screenshot lands in a folder that is not friendly: never through
// a link that a replay file does not own, never over something that is not
// a picture, and never half written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "../support/full_disk.h"
#include "../support/program_run.h"
#include "services/screen.h"
#include "services/screenshot.h"

namespace zq::services {
namespace {

namespace fs = std::filesystem;

// Runs the cases inside the folder, as a replay's relative names are.
class ScreenshotPlace : public ::testing::Test {
 protected:
  // The victim file stands for something outside the replay's reach. The old working folder must
  // be noted before the change, as TearDown returns to it.
  void SetUp() override {
    fs::create_directory(folder / "elsewhere");
    testing::writeText(folder / "elsewhere/victim.png", "precious");
    before_ = fs::current_path();
    fs::current_path(folder.path());
  }
  // The working folder belongs to the whole process, so later tests would inherit it. This runs
  // before the fixture's members, the temporary folder among them, are destroyed.
  void TearDown() override { fs::current_path(before_); }

  // The error of writing the screenshot, "" when it was written.
  static std::string errorOf(const fs::path& file, bool folderLinks) {
    // Errors from std::filesystem are runtime errors too, so their text would also be returned
    // here and fail the comparison.
    try {
      writeScreenshot(Screen{}, file, folderLinks);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  testing::TempFolder folder;
  fs::path before_;
};

// The cases run in order in one folder and what they create stays there, so each new case needs
// names of its own.
TEST_F(ScreenshotPlace, AReplaysShotFollowsNoLinkAndReplacesOnlyAFileOrALink) {
  struct Case {
    std::string what;
    std::function<void()> prepare;
    std::string file;
    std::string error;  // "" when the picture is written at `file`
  };
  const Case cases[] = {
      {"a new name", [] {}, "new.png", ""},
      {"an old picture", [] { testing::writeText("old.png", "old"); }, "old.png", ""},
      {"a real subfolder", [] { fs::create_directory("sub"); }, "sub/deep.png", ""},
      {"a link to a picture elsewhere",
       [] { fs::create_symlink("elsewhere/victim.png", "link.png"); }, "link.png", ""},
      {"a linked folder", [] { fs::create_symlink("elsewhere", "d"); }, "d/victim.png",
       "a folder on the way is a link, which is not followed"},
      {"a linked folder deeper down",
       [] {
         // A relative link target is resolved from the folder that holds the link, here "real",
         // hence the "..".
         fs::create_directory("real");
         fs::create_symlink("../elsewhere", "real/d");
       },
       "real/d/x.png", "a folder on the way is a link, which is not followed"},
      {"a pipe", [] { ASSERT_EQ(mkfifo("pipe.png", 0600), 0); }, "pipe.png",
       "it is not a regular file"},
      {"a folder", [] { fs::create_directory("dir.png"); }, "dir.png", "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // symlink_status looks at the link itself. The type is taken before the call so that a refused
    // name can be shown to be unchanged.
    const fs::file_type type = fs::symlink_status(c.file).type();
    const std::string error = errorOf(c.file, false);
    // Checked after refused and written shots alike: the case "link.png" succeeds, but by
    // replacing the link and not by writing to its target.
    EXPECT_EQ(testing::readText(folder / "elsewhere/victim.png"), "precious");
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
      // A PNG file starts with one non-text byte followed by the letters "PNG".
      EXPECT_EQ(testing::readText(c.file).substr(1, 3), "PNG");
    } else {
      EXPECT_EQ(error, "cannot write the screenshot " + c.file + " (" + c.error + ")");
      EXPECT_EQ(fs::symlink_status(c.file).type(), type) << "left as it was";
    }
  }
  // The walk does not enter linked folders, but it does reach "elsewhere" by its real name, so a
  // temporary file left there would be found.
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
  }
}

// With folderLinks true, "d/new.png" lands in "elsewhere", while a link as the last part of the
// path is still replaced.
TEST_F(ScreenshotPlace, TheCommandLinesPathFollowsItsFoldersButNotTheName) {
  fs::create_symlink("elsewhere", "d");
  EXPECT_EQ(errorOf("d/new.png", true), "");
  EXPECT_TRUE(fs::is_regular_file(folder / "elsewhere/new.png"));
  fs::create_symlink("elsewhere/victim.png", "link.png");
  EXPECT_EQ(errorOf("link.png", true), "");
  EXPECT_EQ(testing::readText(folder / "elsewhere/victim.png"), "precious");
  EXPECT_EQ(errorOf("/dev/full", true),
            "cannot write the screenshot /dev/full (it is not a regular file)");
  // A device must not be replaced by a picture either, so its type is checked again after the
  // refusal.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(errorOf("d/", true), "cannot write the screenshot d/ (it names a folder)");
}

TEST_F(ScreenshotPlace, AWriteThatFailsLeavesTheOldPictureAndNoTemporaryFile) {
  testing::writeText("old.png", "old");
  std::string error;
  {
    // The inner block limits the lifetime of the size limit to this one write. The picture needs
    // more than 100 bytes, so writing breaks off partway.
    testing::FileSizeLimit full(100);
    error = errorOf("old.png", false);
  }
  EXPECT_EQ(error, "cannot write the screenshot old.png (File too large)");
  EXPECT_EQ(testing::readText("old.png"), "old");
  // The two entries are "elsewhere" and "old.png"; a temporary file under whatever name would be a
  // third.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace zq::services
