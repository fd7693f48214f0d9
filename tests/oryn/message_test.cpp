/*
 * Checks how numbered messages are read from a text file and how text is written to the standard
 * handles. The file tests write a small message file into a folder of their own, pass its Oryn
 * path to a helper that calls DosGetMessage, and compare the return code and text. The output test
 * holds a capture object while it writes, then reads back what arrived at each handle.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "oryn/oryn.h"
#include "oryn/oryn_path.h"
#include "oryn/oryn_test.h"

namespace {

namespace fs = std::filesystem;

class MessageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the folders apart, so tests running at the same time
    // do not overwrite each other's test.msg.
    folder_ = fs::temp_directory_path() / ("oryn-msg-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes a message file and answers its Oryn path.
  std::string file(const std::string &content) {
    const fs::path path = folder_ / "test.msg";
    // The unnamed stream is closed at the end of this statement, so the content is in the file
    // before its path is handed out.
    std::ofstream(path, std::ios::binary) << content;
    return oryn::path::to_oryn(path.string());
  }

  struct Got {
    APIRET rc;
    std::string text;
  };

  Got get(const std::string &oryn_path, ULONG number, std::vector<const char *> inserts = {},
          ULONG size = 256) {
    std::vector<char> buffer(size + 1, '#');
    // Starts above the sizes used here, so a call that succeeds without setting the length trips
    // the check below.
    ULONG length = 9999;
    std::vector<PCHAR> table;
    for (const char *text : inserts) {
      table.push_back(const_cast<PCHAR>(text));
    }
    const APIRET rc = DosGetMessage(table.data(), static_cast<ULONG>(table.size()), buffer.data(), size,
                                    number, oryn_path.c_str(), &length);
    // A message that is too long still delivers its first part, so its text is returned too. After
    // other errors the buffer and the length are not looked at.
    if (rc != NO_ERROR && rc != ERROR_MR_MSG_TOO_LONG) {
      return {rc, {}};
    }
    EXPECT_LE(length, size);
    return {rc, std::string(buffer.data(), length)};
  }

  fs::path folder_;
};

TEST_F(MessageFile, FindsMessagesAndInsertsTexts) {
  const std::string path = file(
      "# the library's messages\n"
      "\n"
      "0001 This program must be run as a QN program.\n"
      "0002 File %1 not found in %2.\n"
      "0003 Tab\\there,\\nnew line, back\\\\slash, other \\q\r\n"
      "0004 100%% sure, %3 and %x stay, 50% too\n"
      "0005\n"
      "0010 %2%1\n");
  // Escapes and %% are resolved, and the carriage return after message 3 is dropped. What cannot
  // be resolved stays as written: %2 when one text is given, %3 when two are, %x, a lone percent
  // sign and an unknown escape.
  struct Case {
    ULONG number;
    std::vector<const char *> inserts;
    const char *expected;
  } cases[] = {
      {1, {}, "This program must be run as a QN program."},
      {2, {"a.gif", "C:\\x"}, "File a.gif not found in C:\\x."},
      {2, {"a.gif"}, "File a.gif not found in %2."},
      {3, {}, "Tab\there,\nnew line, back\\slash, other \\q"},
      {4, {"one", "two"}, "100% sure, %3 and %x stay, 50% too"},
      {5, {}, ""},
      {10, {"%2", "b"}, "b%2"},  // insertions are not scanned again
  };
  for (const auto &c : cases) {
    Got got = get(path, c.number, c.inserts);
    EXPECT_EQ(got.rc, NO_ERROR) << c.number;
    EXPECT_EQ(got.text, c.expected) << c.number;
  }
}

TEST_F(MessageFile, TerminatesWhenThereIsRoom) {
  const std::string path = file("0001 abc\n");
  char buffer[8];
  // The filler makes sure that the null found after "abc" was written by the call. The length of 3
  // does not include it.
  std::memset(buffer, '#', sizeof buffer);
  ULONG length = 0;
  ASSERT_EQ(DosGetMessage(nullptr, 0, buffer, sizeof buffer, 1, path.c_str(), &length), NO_ERROR);
  EXPECT_EQ(length, 3u);
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(MessageFile, LongMessageIsCutToTheBuffer) {
  const std::string path = file("0001 0123456789\n");
  // Four bytes take the first four of ten digits and leave no room for a null, so the text must be
  // taken by length.
  Got got = get(path, 1, {}, 4);
  EXPECT_EQ(got.rc, ERROR_MR_MSG_TOO_LONG);
  EXPECT_EQ(got.text, "0123");
}

TEST_F(MessageFile, MissingFileOrMessage) {
  const std::string path = file("0001 one\n");
  EXPECT_EQ(get(path, 2).rc, ERROR_MR_MID_NOT_FOUND);
  // Numbers in the file have four digits, so 10000 cannot occur there; it is still answered as not
  // found.
  EXPECT_EQ(get(path, 10000).rc, ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(get(oryn::path::to_oryn((folder_ / "none.msg").string()), 1).rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(MessageFile, DamagedFilesAreRefusedWhateverIsAskedFor) {
  for (const char *content : {
           "0001 good\nbad line\n",
           "0001 good\n001 three digits\n",
           "0001 good\n00012 five digits\n",
           "0001 good\n0002\ttab instead of space\n",
           "0001 good\n0001 twice\n",
           "0001 good\n 0002 leading space\n",
       }) {
    // Message 1 is intact in each of these files and is the one asked for, so the error shows that
    // a bad line elsewhere spoils the whole file.
    EXPECT_EQ(get(file(content), 1).rc, ERROR_MR_INV_MSGF_FORMAT) << content;
  }
}

TEST_F(MessageFile, TooManyInsertions) {
  const std::string path = file("0001 x\n");
  PCHAR table[10] = {};
  char buffer[16];
  ULONG length = 0;
  // The count itself is refused: message 1 exists and uses no insertion at all.
  EXPECT_EQ(DosGetMessage(table, 10, buffer, sizeof buffer, 1, path.c_str(), &length), ERROR_MR_INV_IVCOUNT);
}

TEST(PutMessage, WritesToStandardHandles) {
  oryn::test::PutMessageCapture capture;
  char err[] = "\nnot a QN process\n";
  char out[] = "hello";
  // The length leaves out the array's closing null, which would otherwise be written too. The
  // length decides how much goes out, as the next call shows with three of the five letters.
  EXPECT_EQ(DosPutMessage(2, sizeof err - 1, err), NO_ERROR);
  EXPECT_EQ(DosPutMessage(1, 3, out), NO_ERROR);
  EXPECT_EQ(capture.text(2), "\nnot a QN process\n");
  EXPECT_EQ(capture.text(1), "hel");
  EXPECT_EQ(DosPutMessage(5, 3, out), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosPutMessage(1, 3, nullptr), ERROR_INVALID_PARAMETER);
  capture.clear();
  EXPECT_EQ(capture.text(1), "");
}

}  // namespace
