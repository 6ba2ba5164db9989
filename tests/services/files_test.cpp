/*
 * Tests the game's file calls against real files in a temporary folder, comparing exact bytes,
 * values read back, error numbers and message texts. One channel is used at a time: open for input
 * or output, read or write in sequence, then close. A save reaches its final name only on closing,
 * and several tests depend on this to show that the old file survives a failure. The last part
 * also tests how damaged bytes are made printable for messages.
 */
#include "services/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "../support/full_disk.h"
#include "play/game.h"
#include "services/errors.h"

namespace zq::services {
namespace {

namespace fs = std::filesystem;

// Gives every test its own folder and a game whose files live there, so tests cannot see each
// other's ZQ.SCO. The helpers go around the tested calls with plain binary streams, which keeps
// the expected bytes independent of the code under test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zq-files-XXXXXX").string();
    // mkdtemp overwrites the six X characters in the string itself, so the folder name may be
    // taken from pattern only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    g->m.files.folder = folder;
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string bytesOf(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    // Line endings and the closing 0x1A arrive as stored. A file that cannot be opened gives an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void put(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the test opens it.
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  // The error number and message of a failing call.
  template <typename F>
  std::pair<int, std::string> errorOf(F call) {
    try {
      call();
    } catch (const ServiceError& e) {
      return {e.number(), e.what()};
    }
    return {0, "no error"};
  }

  std::set<std::string> namesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Held by pointer so that a test can destroy the game early; after that m refers to nothing and
  // must not be used. It also has to be declared before m, which is bound to the game during
  // construction.
  std::unique_ptr<Game> g = std::make_unique<Game>();
  Machine& m = g->m;
  fs::path folder;
};

TEST_F(FilesTest, AnEmptyLineAndZeroAreWrittenAsTheGameWroteThemAndReadBack) {
  fileOpenOutput(m, "ZQ.SCO");
  fileWriteLine(m, "");
  fileWriteNumber(m, 0);
  fileClose(m);
  // The empty line is just CR LF, zero is written as space, 0, space, CR LF, and closing adds the
  // end mark 0x1A.
  EXPECT_EQ(bytesOf("ZQ.SCO"), std::string("\x0D\x0A\x20\x30\x20\x0D\x0A\x1A"));

  fileOpenInput(m, "ZQ.SCO");
  EXPECT_EQ(fileReadLine(m), "");
  EXPECT_EQ(fileReadNumber(m), 0);
  fileClose(m);
}

TEST_F(FilesTest, NamesAndNumbersRoundTripExactly) {
  struct Entry {
    std::string name;
    int score;
    std::string bytes;
  };
  // A number takes a leading space or its minus sign, and a trailing space: 250 becomes " 250 "
  // and -5 becomes "-5 ". Names are stored raw, so quotes, commas and outer spaces must come back
  // unchanged. The two extremes of the number range are included.
  const Entry entries[] = {
      {"ANN", 250, "ANN\r\n 250 \r\n"},
      {"Smith, \"Jo\"", -5, "Smith, \"Jo\"\r\n-5 \r\n"},
      {"  spaced  ", 32767, "  spaced  \r\n 32767 \r\n"},
      {"", -32768, "\r\n-32768 \r\n"},
  };
  fileOpenOutput(m, "ZQ.SCO");
  std::string expected;
  for (const Entry& e : entries) {
    fileWriteLine(m, e.name);
    fileWriteNumber(m, e.score);
    expected += e.bytes;
  }
  fileClose(m);
  EXPECT_EQ(bytesOf("ZQ.SCO"), expected + "\x1A");

  fileOpenInput(m, "ZQ.SCO");
  for (const Entry& e : entries) {
    EXPECT_EQ(fileReadLine(m), e.name);
    EXPECT_EQ(fileReadNumber(m), e.score);
  }
  fileClose(m);
}

TEST_F(FilesTest, NumbersAreReadAsTheGameReadsThem) {
  struct Case {
    std::string bytes;
    std::vector<int> numbers;
    std::string lineAfter;  // the line that follows the numbers
  };
  // A comma ends a number as a line end does, so "12,13" serves two reads. Halves round away from
  // zero: 2.5 gives 3 and -2.5 gives -3. The range applies after rounding, so 32767.4 is accepted
  // as 32767. D works as an exponent letter like E, and a value as tiny as 4e-320 reads as 0.
  const Case cases[] = {
      {"   12   \r\nnext\r\n", {12}, "next"},
      {"12,13\r\nnext", {12, 13}, "next"},
      {"12 , 13 \r\nnext", {12, 13}, "next"},
      {"2.5\r\n-2.5\r\n0.49\r\nnext", {3, -3, 0}, "next"},
      {"1e2\r\n+7\r\n-0\r\nnext", {100, 7, 0}, "next"},
      {"32767.4\r\n-32768.4\r\nnext", {32767, -32768}, "next"},
      {"1D2\r\n4e-320\r\n.5e1\r\nnext", {100, 0, 5}, "next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put("N", c.bytes);
    fileOpenInput(m, "N");
    for (int n : c.numbers) EXPECT_EQ(fileReadNumber(m), n);
    // Reading the next line whole shows that the last number took its line end with it and nothing
    // more.
    EXPECT_EQ(fileReadLine(m), c.lineAfter);
    fileClose(m);
  }
}

TEST_F(FilesTest, LinesKeepEverythingUpToTheCarriageReturnAndAtMost255Characters) {
  std::string longLine(300, 'x');
  // Only a carriage return ends a line, so the line feed inside "lone\nfeed" is kept. A carriage
  // return without a line feed ends it too, which leaves CR LF behind as an empty line. The 300
  // characters come back in two reads, 255 and then 45.
  put("L", " a,b \"c\"\r\n\r\nlone\nfeed\r\r\n" + longLine + "\r\nlast");
  fileOpenInput(m, "L");
  EXPECT_EQ(fileReadLine(m), " a,b \"c\"");
  EXPECT_EQ(fileReadLine(m), "");
  EXPECT_EQ(fileReadLine(m), "lone\nfeed");
  EXPECT_EQ(fileReadLine(m), "");  // the CR LF after the lone carriage return
  EXPECT_EQ(fileReadLine(m), longLine.substr(0, 255));
  EXPECT_EQ(fileReadLine(m), longLine.substr(255));
  EXPECT_EQ(fileReadLine(m), "last");
  fileClose(m);
}

TEST_F(FilesTest, AMissingFileIsError53NamingIt) {
  auto [number, message] = errorOf([&] { fileOpenInput(m, "ZQ.SCO"); });
  EXPECT_EQ(number, errorFileNotFound);
  EXPECT_EQ(message, "\"ZQ.SCO\": file not found");
  // Nothing is left open: the default file can be written next.
  fileOpenOutput(m, "ZQ.SCO");
  fileClose(m);
  EXPECT_EQ(bytesOf("ZQ.SCO"), "\x1A");
}

TEST_F(FilesTest, ReadingPastTheEndIsError62NamingTheFileAndLine) {
  struct Case {
    std::string bytes;
    int linesBefore;  // lines read whole before the failing read
    bool number;      // the failing read is fileReadNumber
    std::string message;
  };
  const Case cases[] = {
      {"", 0, false, "\"ZQ.SCO\" line 1: read past the end of the file"},
      {"a\r\nb\r\n", 2, false, "\"ZQ.SCO\" line 3: read past the end of the file"},
      {"a\r\nb\r\n\x1A"
       "c\r\n",
       2, false, "\"ZQ.SCO\" line 3: read past the end of the file"},
      {"a\x1A\r\nb", 1, false, "\"ZQ.SCO\" line 1: read past the end of the file"},
      {"a\r\n   ", 1, true, "\"ZQ.SCO\" line 2: read past the end of the file"},
      {"a\r\n   \x1A 5 \r\n", 1, true, "\"ZQ.SCO\" line 2: read past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put("ZQ.SCO", c.bytes);
    fileOpenInput(m, "ZQ.SCO");
    // These reads must succeed; an exception here is outside errorOf and fails the test.
    for (int i = 0; i < c.linesBefore; ++i) fileReadLine(m);
    auto [number, message] = errorOf([&] {
      if (c.number) {
        fileReadNumber(m);
      } else {
        fileReadLine(m);
      }
    });
    EXPECT_EQ(number, errorReadPastEnd);
    EXPECT_EQ(message, c.message);
    fileClose(m);
  }
}

TEST_F(FilesTest, ABadNumberIsAnErrorNamingTheFileAndLine) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  // The quoted text is the field without its surrounding spaces, so " 12x " is shown as "12x".
  // Range errors show the number as it was typed instead of its rounded value: -32768.6 would
  // round to -32769, one below the lowest number. An exponent without digits, as in "1e", is not a
  // number.
  const Case cases[] = {
      {"name\r\nabc\r\n", "\"ZQ.SCO\" line 2: \"abc\" is not a number"},
      {"name\r\n\r\n", "\"ZQ.SCO\" line 2: \"\" is not a number"},
      {"name\r\n 12x \r\n", "\"ZQ.SCO\" line 2: \"12x\" is not a number"},
      {"name\r\n 1e \r\n", "\"ZQ.SCO\" line 2: \"1e\" is not a number"},
      {"name\r\n 40000 \r\n",
       "\"ZQ.SCO\" line 2: 40000 is outside the range of a number (-32768 to 32767)"},
      {"name\r\n-32768.6\r\n",
       "\"ZQ.SCO\" line 2: -32768.6 is outside the range of a number (-32768 to 32767)"},
      {"name\r\n1e999\r\n",
       "\"ZQ.SCO\" line 2: 1e999 is outside the range of a number (-32768 to 32767)"},
      // Nearer to 32767.5 than to any other double, so it rounds up.
      {"name\r\n32767.49999999999999999\r\n",
       "\"ZQ.SCO\" line 2: 32767.49999999999999999 is outside the range of a number (-32768 to "
       "32767)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put("ZQ.SCO", c.bytes);
    fileOpenInput(m, "ZQ.SCO");
    fileReadLine(m);
    auto [number, message] = errorOf([&] { fileReadNumber(m); });
    EXPECT_EQ(number, errorInvalidArgument);
    EXPECT_EQ(message, c.message);
    fileClose(m);
  }
}

TEST_F(FilesTest, ADamagedLineIsNamedAsAPersonWouldPutItRight) {
  const std::string ok = "ANN\r\n 250 \r\n";
  struct Case {
    std::string what;
    std::string bytes;
    int number;
    std::string message;
  };
  const Case cases[] = {
      {"a name of 10 MB", std::string(10'000'000, 'N') + "\r\n 5 \r\n", errorInvalidArgument,
       "\"ZQ.SCO\" line 1: the line is longer than 255 characters"},
      {"a name of 256 characters", std::string(256, 'N') + "\r\n 5 \r\n", errorInvalidArgument,
       "\"ZQ.SCO\" line 1: the line is longer than 255 characters"},
      {"a name whose 256th character is a digit", ok + std::string(255, 'N') + "5\r\n 5 \r\n",
       errorInvalidArgument, "\"ZQ.SCO\" line 3: the line is longer than 255 characters"},
      {"line feeds alone", "ANN\n 250 \n\x1A", errorReadPastEnd,
       "\"ZQ.SCO\" line 1: lines must end in CR LF"},
      {"line feeds alone in a long file",
       [] {
         std::string bytes;
         // 40 times 10 bytes make 400, more than one read of 255 can take. The number read
         // therefore meets leftover text instead of the end of the file, and the error number
         // differs from the short case.
         for (int i = 0; i < 40; ++i) bytes += "ANN\n 250 \n";
         return bytes;
       }(),
       errorInvalidArgument, "\"ZQ.SCO\" line 1: lines must end in CR LF"},
      {"a score line ending in a line feed", ok + "BOB\r\n300\nCY\r\n 1 \r\n", errorInvalidArgument,
       "\"ZQ.SCO\" line 4: lines must end in CR LF"},
      {"control bytes in a score", ok + "BOB\r\n\x01" + std::string(1, '\0') + "\x7f\xff\"\\\r\n",
       errorInvalidArgument, "\"ZQ.SCO\" line 4: \"\\x01\\x00\\x7f\\xff\\\"\\\\\" is not a number"},
      {"a long score that is not a number", ok + "BOB\r\n" + std::string(5000, '7') + "x\r\n",
       errorInvalidArgument,
       "\"ZQ.SCO\" line 4: \"" + std::string(40, '7') + "\u2026\" is not a number"},
      {"a long score out of range", ok + "BOB\r\n" + std::string(5000, '7') + "\r\n",
       errorInvalidArgument,
       "\"ZQ.SCO\" line 4: " + std::string(40, '7') +
           "\u2026 is outside the range of a number (-32768 to 32767)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("ZQ.SCO", c.bytes);
    fileOpenInput(m, "ZQ.SCO");
    auto [number, message] = errorOf([&] {
      // Five pairs of reads are more than any case gets through, so the loop is left by the error.
      for (int i = 0; i < 5; ++i) {
        fileReadLine(m);
        fileReadNumber(m);
      }
    });
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(message, c.message);
    fileClose(m);
    EXPECT_EQ(bytesOf("ZQ.SCO"), c.bytes) << "left as it was";
  }
}

// The limit of 40 applies to the characters shown, not to the bytes given, and an ellipsis marks a
// cut. Quotes and backslashes are escaped so that the text stays unambiguous inside the quotes
// quoteField adds, and bytes above 0x7f are escaped one by one, even when they form a valid UTF-8
// character.
TEST(ShowField, BytesAreShownShortAndPrintable) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"plain text, 12", "plain text, 12"},
      {"\r\n\t", "\\r\\n\\t"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[31m\x7f\x80\xe2\x80\xa6", "\\x1b[31m\\x7f\\x80\\xe2\\x80\\xa6"},
      {"say \"\\\"", "say \\\"\\\\\\\""},
      {std::string(40, 'x'), std::string(40, 'x')},
      {std::string(41, 'x'), std::string(40, 'x') + "\u2026"},
      // An escape is never cut in two.
      {std::string(38, 'x') + "\x01", std::string(38, 'x') + "\u2026"},
      {std::string(1000, '\0'),
       [] {
         // Ten escapes of four characters fill the 40 exactly.
         std::string shown;
         for (int i = 0; i < 10; ++i) shown += "\\x00";
         return shown + "\u2026";
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showField(c.bytes), c.shown);
    EXPECT_EQ(quoteField(c.bytes), "\"" + c.shown + "\"");
  }
}

TEST_F(FilesTest, ASaveThatDoesNotCloseLeavesTheOldFileWhole) {
  const std::string old = "ANN\r\n 250 \r\n\x1A";
  put("ZQ.SCO", old);
  fileOpenOutput(m, "ZQ.SCO");
  fileWriteLine(m, "BOB");
  // What was written so far must not show under the real name while the file is still open.
  EXPECT_EQ(bytesOf("ZQ.SCO"), old);
  // The game ends before the file is closed.
  g.reset();
  EXPECT_EQ(bytesOf("ZQ.SCO"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "the unfinished file is not left behind";
}

TEST_F(FilesTest, AClosedSaveReplacesTheOldFile) {
  put("ZQ.SCO", "ANN\r\n 250 \r\n\x1A");
  fileOpenOutput(m, "ZQ.SCO");
  fileWriteLine(m, "BOB");
  fileWriteNumber(m, 7);
  fileClose(m);
  EXPECT_EQ(bytesOf("ZQ.SCO"), "BOB\r\n 7 \r\n\x1A");
  // A count of one entry means that the file used while writing was renamed or removed, not left
  // beside the save.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// What goes wrong underneath is named with the file and what the game was
// doing; the hostile folders themselves are the host's tests.
TEST_F(FilesTest, AFileThatCannotBeUsedIsError75NamingItAndTheOldFileStays) {
  const std::string old = "ANN\r\n 250 \r\n\x1A";
  struct Case {
    std::string what;
    std::function<void()> use;
    std::string message;
  };
  const Case cases[] = {
      {"reading a folder",
       [&] {
         fs::create_directory(folder / "OTHER");
         fileOpenInput(m, "OTHER");
       },
       "\"OTHER\" could not be opened (it is not a regular file)"},
      {"saving over a folder",
       [&] {
         fs::create_directory(folder / "OTHER");
         fileOpenOutput(m, "OTHER");
       },
       "\"OTHER\" could not be created (it is not a regular file)"},
      {"saving to a full disk",
       [&] {
         // The limit is a local object, so it is lifted when the lambda is left, even by the
         // exception, and does not affect the next put.
         testing::FileSizeLimit full(5);
         fileOpenOutput(m, "ZQ.SCO");
         fileWriteLine(m, "BOB");
         fileWriteNumber(m, 7);
         fileClose(m);
       },
       "\"ZQ.SCO\" could not be written (File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, so that every failure is checked against the same old save.
    put("ZQ.SCO", old);
    auto [number, message] = errorOf(c.use);
    EXPECT_EQ(number, errorFileAccess);
    EXPECT_EQ(message, c.message);
    // A failed call must also free the channel, or the next case would be refused for having a
    // file open instead of failing for its own reason.
    EXPECT_EQ(m.files.open, nullptr);
    EXPECT_EQ(bytesOf("ZQ.SCO"), old);
    // The folder made by a case has to go before the names are compared. Where none was made, as
    // with the full disk, remove_all does nothing.
    fs::remove_all(folder / "OTHER");
    EXPECT_EQ(namesInFolder(), std::set<std::string>{"ZQ.SCO"}) << "no temporary file is left";
  }
}

TEST_F(FilesTest, AFolderThatDoesNotExistIsAnErrorOnOpening) {
  m.files.folder = folder / "gone";
  auto [number, message] = errorOf([&] { fileOpenOutput(m, "ZQ.SCO"); });
  EXPECT_EQ(number, errorFileAccess);
  // Only the start of the message is compared, as a reason may follow it.
  EXPECT_NE(message.find("\"ZQ.SCO\" could not be created"), std::string::npos) << message;
}

// With nothing open, reading, writing and closing are all refused. With a file open for input,
// writing to it is refused, and so is opening another before it is closed.
TEST_F(FilesTest, CallsOnTheWrongChannelAreInvalid) {
  EXPECT_EQ(errorOf([&] { fileReadLine(m); }).first, errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { fileWriteLine(m, "x"); }).first, errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { fileClose(m); }).first, errorInvalidArgument);
  // The end mark alone makes an empty file, which is enough for opening it to succeed.
  put("ZQ.SCO", "\x1A");
  fileOpenInput(m, "ZQ.SCO");
  EXPECT_EQ(errorOf([&] { fileWriteNumber(m, 1); }).first, errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { fileOpenOutput(m, "ZQ.SCO"); }).first, errorInvalidArgument);
}

}  // namespace
}  // namespace zq::services
