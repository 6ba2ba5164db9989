// The game's files in a hostile folder: links, pipes, folders under the
// names the game uses, permissions, leftovers of cut-short saves and a
// full disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "../support/full_disk.h"
#include "../support/program_run.h"
#include "host/files.h"

namespace zq::host {
namespace {

namespace fs = std::filesystem;
using zq::testing::readText;
using zq::testing::TempFolder;
using zq::testing::writeText;

// Each test runs against a folder of its own, reached through the helpers below. A step that can
// fail returns its reason as text, and the empty string stands for success, so a single comparison
// with EXPECT_EQ checks both the outcome and the message.
class PosixFilesTest : public ::testing::Test {
 protected:
  std::string bytesOf(const std::string& name) const { return readText(folder / name); }
  void put(const std::string& name, const std::string& bytes) const {
    writeText(folder / name, bytes);
  }
  // Returns a set because directory iteration has no fixed order. Comparing the whole set also
  // exposes a name that should not be there, which a check for one known file would miss.
  std::set<std::string> namesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The whole of a replacement of `name` by `bytes`: "" or why it failed.
  std::string replace(const std::string& name, const std::string& bytes) const {
    // The steps run in this order, and the first one that gives a reason stops the rest, so that
    // reason is what comes back. The Replacement lives only as long as this call, so whatever it
    // does when destroyed has happened before the caller looks at the folder.
    Replacement r;
    std::string why = r.begin(folder.path(), true, name, name + ".tmp");
    if (why.empty()) why = r.write(bytes);
    if (why.empty()) why = r.close(true);
    if (why.empty()) why = r.rename();
    if (why.empty()) why = r.syncFolder();
    return why;
  }

  TempFolder folder;
};

TEST_F(PosixFilesTest, AReplacementNeverWritesThroughALinkNorWaitsOnAPipe) {
  const fs::path outside = folder / "elsewhere";
  ASSERT_TRUE(fs::create_directory(outside));
  struct Case {
    std::string what;
    std::function<void()> prepare;
    std::string error;  // "" when the replacement succeeds
  };
  const Case cases[] = {
      {"the temporary name a link to another file",
       [&] { fs::create_symlink(outside / "victim", folder / "ZQ.SCO.tmp"); }, ""},
      {"the temporary name a pipe",
       [&] { ASSERT_EQ(mkfifo((folder / "ZQ.SCO.tmp").c_str(), 0600), 0); }, ""},
      {"the temporary name a file left by a run cut short", [&] { put("ZQ.SCO.tmp", "BO"); }, ""},
      {"the name a link to another file",
       [&] {
         // The loop has already put a plain file under this name, and create_symlink fails on a
         // name that exists.
         fs::remove(folder / "ZQ.SCO");
         fs::create_symlink(outside / "victim", folder / "ZQ.SCO");
       },
       ""},
      {"the temporary name a folder", [&] { fs::create_directory(folder / "ZQ.SCO.tmp"); },
       "ZQ.SCO.tmp: Is a directory"},
      {"the name a pipe",
       [&] {
         fs::remove(folder / "ZQ.SCO");
         ASSERT_EQ(mkfifo((folder / "ZQ.SCO").c_str(), 0600), 0);
       },
       "it is not a regular file"},
      {"the name a folder",
       [&] {
         fs::remove(folder / "ZQ.SCO");
         fs::create_directory(folder / "ZQ.SCO");
       },
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old file is written before prepare runs. In the other order, put would open the link,
    // pipe or folder that the case had just made.
    put("ZQ.SCO", "ANN\r\n 250 \r\n\x1A");
    put("elsewhere/victim", "precious");
    c.prepare();
    // symlink_status describes the name itself and does not follow a link. With fs::status, a link
    // would look like the plain file behind it.
    const fs::file_status before = fs::symlink_status(folder / "ZQ.SCO");
    EXPECT_EQ(replace("ZQ.SCO", "BOB\r\n\x1A"), c.error);
    // Checked in failing cases too: the victim must stay untouched whether the link stood under
    // the final name or under the temporary one.
    EXPECT_EQ(bytesOf("elsewhere/victim"), "precious");
    if (c.error.empty()) {
      // After success the name must hold a regular file of its own, so a link that stood there has
      // been replaced and not followed.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "ZQ.SCO")));
      EXPECT_EQ(bytesOf("ZQ.SCO"), "BOB\r\n\x1A");
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "ZQ.SCO.tmp")));
    } else {
      // Only the type is compared, because reading the contents back would wait forever on a pipe
      // that has no writer.
      EXPECT_EQ(fs::symlink_status(folder / "ZQ.SCO").type(), before.type()) << "left as it was";
    }
    // remove_all is needed because a case may leave a folder here. On a link it removes the link
    // and not its target.
    for (const char* name : {"ZQ.SCO", "ZQ.SCO.tmp"}) fs::remove_all(folder / name);
  }
}

TEST_F(PosixFilesTest, AFolderOnTheWayThatIsALinkIsFollowedOnlyWhenAllowed) {
  ASSERT_TRUE(fs::create_directory(folder / "real"));
  fs::create_directory_symlink(folder / "real", folder / "link");
  for (bool folderLinks : {true, false}) {
    SCOPED_TRACE(folderLinks);
    Replacement r;
    const std::string why = r.begin(folder / "link", folderLinks, "shot.png", "shot.png.tmp");
    if (folderLinks) {
      EXPECT_EQ(why, "");
      // Renaming straight after begin, with nothing written, is enough here: only the place where
      // the file lands matters, and the next check looks for it through the real folder.
      EXPECT_EQ(r.rename(), "");
      EXPECT_TRUE(fs::exists(folder / "real/shot.png"));
    } else {
      EXPECT_EQ(why, "a folder on the way is a link, which is not followed");
    }
  }
}

TEST_F(PosixFilesTest, AReplacementCutShortLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old = "ANN\r\n 250 \r\n\x1A";
  struct Case {
    std::string what;
    // The limit applies to the size of a file. The new text has 11 bytes, so 0, 5 and 10 each cut
    // the write short, while 100 lets it finish and leaves only the missing close and rename.
    rlim_t room;  // bytes the disk takes
    std::string error;
  };
  // Writing "BOB\r\n 7 \r\n\x1A", 11 bytes.
  const Case cases[] = {
      {"a full disk", 0, "File too large"},
      {"a disk full half-way", 5, "File too large"},
      {"a disk full before the last byte", 10, "File too large"},
      {"the program ended before it was complete", 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("ZQ.SCO", old);
    {
      // Declared before the Replacement and therefore destroyed after it, so the Replacement
      // cleans up while the limit is still in force.
      testing::FileSizeLimit full(c.room);
      Replacement r;
      ASSERT_EQ(r.begin(folder.path(), true, "ZQ.SCO", "ZQ.SCO.tmp"), "");
      EXPECT_EQ(r.write("BOB\r\n 7 \r\n\x1A"), c.error);
      // The old bytes must still be there while the Replacement is alive, since new bytes reach
      // the real name only by the rename, which is not called here.
      EXPECT_EQ(bytesOf("ZQ.SCO"), old);
    }
    EXPECT_EQ(bytesOf("ZQ.SCO"), old);
    // The block above ended without a rename, so the temporary file must have gone along with the
    // Replacement object.
    EXPECT_EQ(namesInFolder(), std::set<std::string>{"ZQ.SCO"}) << "no temporary file is left";
  }
}

TEST_F(PosixFilesTest, OnlyAPlainFileIsRead) {
  put("plain", "ANN\r\n\x1A rest");
  using enum FileRead::Outcome;
  struct Case {
    std::string what;
    std::function<void()> prepare;
    FileRead::Outcome outcome;
  };
  // The device case matters because /dev/zero never ends: it has to be refused for its type, where
  // a plain read would return zeros up to the limit.
  const Case cases[] = {
      {"a plain file", [&] { put("ZQ.SCO", "ANN\r\n\x1A rest"); }, read},
      {"a link to a plain file", [&] { fs::create_symlink(folder / "plain", folder / "ZQ.SCO"); },
       read},
      {"nothing", [] {}, missing},
      {"a pipe", [&] { ASSERT_EQ(mkfifo((folder / "ZQ.SCO").c_str(), 0600), 0); }, notRegular},
      {"a folder", [&] { fs::create_directory(folder / "ZQ.SCO"); }, notRegular},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", folder / "ZQ.SCO"); },
       notRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const FileRead r = readFile(folder / "ZQ.SCO", '\x1A', 100);
    EXPECT_EQ(r.outcome, c.outcome);
    // The end byte itself belongs to the result: of the 11 bytes in the file, the first 6 come
    // back and " rest" is left out. An outcome other than read carries no bytes.
    EXPECT_EQ(r.bytes, c.outcome == read ? "ANN\r\n\x1A" : "") << "read up to its end byte";
    fs::remove_all(folder / "ZQ.SCO");
  }
}

TEST_F(PosixFilesTest, AReplacedFileKeepsThePermissionsOfTheOneItReplaces) {
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct Case {
    std::optional<fs::perms> old;  // none: there is no file yet
    fs::perms saved;
  };
  // With a mask of 022, a newly created file could not get 0664, so that case shows the old
  // permissions being carried over and not merely requested at creation. Without an old file the
  // mask applies: 0666 becomes 0644.
  const Case cases[] = {
      {fs::perms(0600), fs::perms(0600)},
      {fs::perms(0640), fs::perms(0640)},
      {fs::perms(0664), fs::perms(0664)},
      {std::nullopt, fs::perms(0666 & ~mask)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old ? static_cast<int>(*c.old) : -1);
    fs::remove(folder / "ZQ.SCO");
    if (c.old) {
      put("ZQ.SCO", "\x1A");
      // Set explicitly, because the mode of a file that put has just created depends on the mask.
      fs::permissions(folder / "ZQ.SCO", *c.old);
    }
    EXPECT_EQ(replace("ZQ.SCO", "\x1A"), "");
    EXPECT_EQ(fs::status(folder / "ZQ.SCO").permissions() & fs::perms::all, c.saved);
  }
}

TEST_F(PosixFilesTest, AFileIsReadNoFurtherThanAsked) {
  // A sparse file of 2 GB takes no room on the disk.
  put("huge", "");
  fs::resize_file(folder / "huge", std::uintmax_t{2} << 30);
  // The file holds only zeros, so the end byte is never met and the limit of 3000 alone stops the
  // read. The short file below ends before either is reached.
  const FileRead r = readFile(folder / "huge", '\x1A', 3000);
  EXPECT_EQ(r.outcome, FileRead::Outcome::read);
  EXPECT_EQ(r.bytes, std::string(3000, '\0'));
  put("short", "ANN");
  EXPECT_EQ(readFile(folder / "short", '\x1A', 3000).bytes, "ANN");
}

TEST_F(PosixFilesTest, ALinkNamesTheFileItLeadsToOnlyWhenThatIsAPlainFile) {
  ASSERT_TRUE(fs::create_directory(folder / "shared"));
  put("shared/ZQ.SCO", "\x1A");
  // Made canonical because a followed link is expected to give the fully resolved path, and the
  // temporary folder may itself lie behind a link.
  const fs::path table = fs::canonical(folder / "shared/ZQ.SCO");
  struct Case {
    std::string what;
    std::function<void()> prepare;
    bool followed;
  };
  const Case cases[] = {
      {"a plain file", [&] { put("ZQ.SCO", "\x1A"); }, false},
      {"nothing", [] {}, false},
      {"a link to a plain file",
       [&] { fs::create_symlink(folder / "shared/ZQ.SCO", folder / "ZQ.SCO"); }, true},
      {"a relative link", [&] { fs::create_symlink("shared/ZQ.SCO", folder / "ZQ.SCO"); }, true},
      {"a link to a link to a plain file",
       [&] {
         fs::create_symlink("shared/ZQ.SCO", folder / "middle");
         fs::create_symlink("middle", folder / "ZQ.SCO");
       },
       true},
      {"a link to nothing", [&] { fs::create_symlink("gone", folder / "ZQ.SCO"); }, false},
      {"a link to a folder", [&] { fs::create_symlink("shared", folder / "ZQ.SCO"); }, false},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", folder / "ZQ.SCO"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // When nothing is followed, the path must come back exactly as given, even for a link that
    // leads nowhere or to something other than a plain file.
    EXPECT_EQ(linkedFile(folder / "ZQ.SCO"), c.followed ? table : folder / "ZQ.SCO");
    for (const char* name : {"ZQ.SCO", "middle"}) fs::remove(folder / name);
  }
}

TEST_F(PosixFilesTest, ALockIsHeldAgainstOtherProgramsUntilItGoes) {
  // util-linux's flock(1) takes the same lock from another process.
  const std::string tryLock = "flock -n '" + folder.path().string() + "' true";
  {
    FileLock lock;
    ASSERT_EQ(lock.take(folder / "ZQ.SCO"), "");
    EXPECT_NE(std::system(tryLock.c_str()), 0) << "taken by another program while held";
  }
  // This also guards the check above: were flock not installed, the shell would fail both times,
  // and this line would show it.
  EXPECT_EQ(std::system(tryLock.c_str()), 0) << "free once the lock is gone";
  FileLock missing;
  EXPECT_EQ(missing.take(folder / "gone/ZQ.SCO"), "No such file or directory");
}

TEST_F(PosixFilesTest, ALeftoverGoesOnlyWhenItIsAPlainFileUnderATemporaryName) {
  put("elsewhere", "precious");
  struct Case {
    std::string what;
    std::string name;
    std::function<void(const fs::path&)> make;
    bool removed;
  };
  auto plain = [&](const fs::path& p) { writeText(p, "BO"); };
  // The names accepted are ZQ.SCO.tmp and ZQ.SCO, a dot, digits, then .tmp. Letters in place of
  // the digits, no digits at all, or anything after .tmp make it a name to leave alone.
  const Case cases[] = {
      {"a plain file of an older save", "ZQ.SCO.tmp", plain, true},
      {"a plain file", temporaryName("ZQ.SCO"), plain, true},
      {"another program's plain file", "ZQ.SCO.4194304.tmp", plain, true},
      {"a link", "ZQ.SCO.12.tmp",
       [&](const fs::path& p) { fs::create_symlink(folder / "elsewhere", p); }, false},
      {"a pipe", "ZQ.SCO.12.tmp", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       false},
      {"a folder", "ZQ.SCO.12.tmp", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"a name of the player's", "ZQ.SCO.old.tmp", plain, false},
      {"a name of the player's with a number", "ZQ.SCO.1.tmp.bak", plain, false},
      {"another file's", "ZQ.SCX.12.tmp", plain, false},
      {"a bare number", "ZQ.SCO..tmp", plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(folder / c.name);
    removeLeftovers(folder.path(), "ZQ.SCO");
    // The name itself is examined, so a link still counts as present whatever it points to.
    EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed);
    EXPECT_EQ(bytesOf("elsewhere"), "precious");
    fs::remove_all(folder / c.name);
  }
}

}  // namespace
}  // namespace zq::host
