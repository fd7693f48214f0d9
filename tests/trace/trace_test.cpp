/*
 * Checks the tracing library through its C entry points: which categories are on, what a record
 * holds and how it reads as a line, and the text formatter with its memory. Most tests open a
 * Capture, which sets the category mask and collects records for as long as it lives, then emit
 * records and compare what it collected. The last test uses no Capture: it reads the trace file
 * that the environment names, and is skipped unless the process was started with the variables it
 * needs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kovaz/kovaz.h"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "oryn/thread.h"

namespace {

using kovaz::test::Capture;

TEST(Trace, CaptureTurnsTracingOnWithItsMaskAndRestoresTheMask) {
  // Read before the capture, since the environment may have set a mask already; the end of the
  // test compares with these values instead of assuming that the bits are off.
  const ULONG bit0_before = ERZENABLED32(0x1);
  const ULONG bit1_before = ERZENABLED32(0x2);
  {
    // 0x5 is bits 0 and 2. A query succeeds when it shares a bit with the mask: 0x3 does through
    // bit 0, while 0x2 and 0 share none.
    Capture capture(0x5);
    EXPECT_NE(ERZTRACEON, 0u);
    EXPECT_NE(ERZENABLED32(0x1), 0u);
    EXPECT_NE(ERZENABLED32(0x4), 0u);
    EXPECT_EQ(ERZENABLED32(0x2), 0u);
    EXPECT_EQ(ERZENABLED32(0), 0u);
    EXPECT_NE(ERZENABLED32(0xFFFFFFFFu), 0u);  // errors reach any category that is on
    EXPECT_NE(ERZENABLED32(0x3), 0u);
  }
  EXPECT_NE(ERZTRACEON, 0u);  // stays on; the mask decides
  EXPECT_EQ(ERZENABLED32(0x1), bit0_before);
  EXPECT_EQ(ERZENABLED32(0x2), bit1_before);
}

TEST(Trace, NothingIsWrittenOnceTheCaptureHasEnded) {
  {
    // It also serves as the witness: whatever is still written after the inner capture has ended
    // would show up here.
    Capture outer(0);  // a capture with no category: tracing quiet
    { Capture capture(0x1); }
    // This kind carries no category bit. It is recorded under a mask of 0x1, as the next test
    // shows, but not under the empty mask that is in force here.
    ERZTRACE32(ERZ_KIND_DLLMAIN, 0, "DllMain", nullptr, nullptr);
    ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "after", nullptr, nullptr);
    EXPECT_TRUE(outer.records().empty()) << outer.text();
  }
}

TEST(Trace, RecordsEveryKind) {
  Capture capture(0x1);
  ERZTRACE32(ERZ_KIND_DLLMAIN, 0, "DllMain", nullptr, nullptr);
  ERZTRACE32(ERZ_KIND_ENTRY, 0x1, "velk_awt_oryn_MToolkit_init", "self=0x10,parent=0x20", "awt_toolkit");
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "Entering call back loop...", nullptr, nullptr);
  const unsigned char bytes[] = {'A', 'B', 0x01, 0xff};
  const ULONG size = sizeof bytes;
  // A dump takes its bytes in the first text's place and a pointer to their length in the
  // second's.
  ERZTRACE32(ERZ_KIND_DUMP, 0x1, bytes, &size, nullptr);
  ERZTRACE32(ERZ_KIND_EXIT, 0x1, "velk_awt_oryn_MToolkit_init", "rsn=1:", nullptr);

  const auto records = capture.records();
  ASSERT_EQ(records.size(), 5u) << capture.text();
  EXPECT_EQ(records[0].line(), "DllMain");
  EXPECT_EQ(records[1].line(), "> velk_awt_oryn_MToolkit_init(self=0x10,parent=0x20) awt_toolkit");
  EXPECT_EQ(records[2].line(), "  Entering call back loop...");
  EXPECT_EQ(records[3].dump, std::vector<unsigned char>(bytes, bytes + 4));
  EXPECT_NE(records[3].line().find("41 42 01 ff"), std::string::npos) << records[3].line();
  // In the text column 0x01 and 0xff appear as dots, as they are not printable.
  EXPECT_NE(records[3].line().find("|AB..|"), std::string::npos) << records[3].line();
  EXPECT_EQ(records[4].line(), "< velk_awt_oryn_MToolkit_init rsn=1:");
  for (const auto &r : records) {
    EXPECT_EQ(r.thread, oryn::current_thread_id());
  }
  EXPECT_EQ(records[1].mask, 0x1u);
  EXPECT_EQ(records[1].c, "awt_toolkit");
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"Entering call back loop..."});
  EXPECT_EQ(capture.entries(), std::vector<std::string>{"velk_awt_oryn_MToolkit_init"});
  EXPECT_TRUE(capture.contains("rsn=1:"));
  // Counts the entry and the exit record, which both carry the name; entries() above lists the
  // entry alone.
  EXPECT_EQ(capture.count("velk_awt_oryn_MToolkit_init"), 2u);
  EXPECT_FALSE(capture.contains("handleRepaint"));
  const std::string text = capture.text();
  const std::string tid = "[" + std::to_string(oryn::current_thread_id()) + "] ";
  EXPECT_NE(text.find(tid + "< velk_awt_oryn_MToolkit_init rsn=1:\n"), std::string::npos) << text;
}

TEST(Trace, CategoriesThatAreOffAreNotRecorded) {
  Capture capture(0x10);
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "natives", nullptr, nullptr);
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x10, "images", nullptr, nullptr);
  // An error is sent with all category bits set, so it passes although only 0x10 is on.
  ERZTRACE32(ERZ_KIND_MESSAGE, 0xFFFFFFFFu, "*Error* File:x Line:1 (Oryn error) rc=6", nullptr, nullptr);
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{"images", "*Error* File:x Line:1 (Oryn error) rc=6"}));
}

TEST(Trace, TextsAreNeverFormatsAndNullTextsAreEmpty) {
  Capture capture;
  // Used as a format, this text would read arguments that were never passed, and %n would write
  // through one of them. It has to come back unchanged.
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "%s%n%x %p", nullptr, nullptr);
  ERZTRACE32(ERZ_KIND_ENTRY, 0x1, "f", nullptr, nullptr);
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, nullptr, nullptr, nullptr);
  ERZTRACE32(ERZ_KIND_DUMP, 0x1, nullptr, nullptr, nullptr);
  // A kind the library does not know is still recorded, with its number kept.
  ERZTRACE32(77, 0x1, "unknown", nullptr, nullptr);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].a, "%s%n%x %p");
  // The missing arguments and the missing third text become empty, which leaves the parentheses
  // and the space after them.
  EXPECT_EQ(records[1].line(), "> f() ");
  EXPECT_EQ(records[2].line(), "  ");
  EXPECT_TRUE(records[3].dump.empty());
  EXPECT_EQ(records[4].kind, 77u);
}

TEST(Trace, NestedCaptureRecordsAndRestoresTheOuterOne) {
  Capture outer(0x1);
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "first", nullptr, nullptr);
  {
    Capture inner(0x2);
    // The outer capture's mask has this category, but the inner mask replaces it and is not added
    // to it, so the record reaches neither capture.
    ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "dropped", nullptr, nullptr);
    ERZTRACE32(ERZ_KIND_MESSAGE, 0x2, "inner", nullptr, nullptr);
    EXPECT_EQ(inner.messages(), std::vector<std::string>{"inner"});
  }
  // The end of the inner capture has put the mask 0x1 back, and the outer one goes on recording
  // behind what it had.
  EXPECT_NE(ERZENABLED32(0x1), 0u);
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "second", nullptr, nullptr);
  EXPECT_EQ(outer.messages(), (std::vector<std::string>{"first", "second"}));
  outer.clear();
  EXPECT_TRUE(outer.records().empty());
}

TEST(Trace, RecordsFromOtherThreadsCarryTheirIdAndCanBeWaitedFor) {
  Capture capture;
  TID other = 0;
  std::thread writer([&] {
    // Written by the other thread and read here only after the join, so it needs no lock.
    other = oryn::current_thread_id();
    for (int i = 0; i < 100; ++i) {
      ERZTRACE32(ERZ_KIND_MESSAGE, 0x4, "Timer tick received", nullptr, nullptr);
    }
    ERZTRACE32(ERZ_KIND_MESSAGE, 0x4, "Call back request", nullptr, nullptr);
  });
  for (int i = 0; i < 100; ++i) {
    ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "main", nullptr, nullptr);
  }
  // The writer sends this text last, so its 100 ticks have been recorded by the time it is found.
  EXPECT_TRUE(capture.wait_for("Call back request"));
  writer.join();
  EXPECT_EQ(capture.count("Timer tick received"), 100u);
  EXPECT_EQ(capture.count("main"), 100u);
  for (const auto &r : capture.records()) {
    // The text tells which thread sent a record, however the two loops interleaved.
    EXPECT_EQ(r.thread, r.a == "main" ? oryn::current_thread_id() : other);
  }
  EXPECT_FALSE(capture.wait_for("never written", std::chrono::milliseconds(1)));
}

TEST(TraceFormat, FormatsIntoMemoryReleasedWithDosFreeMem) {
  const size_t live = oryn::test::live_allocations();
  char *text = ERZFMT32("rsn=%lu:%s", 1ul, "reply=5");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "rsn=1:reply=5");
  // One more live allocation while the text is held and none left after DosFreeMem: the caller
  // owns the text, and it is a single block.
  EXPECT_EQ(oryn::test::live_allocations(), live + 1);
  EXPECT_EQ(DosFreeMem(text), NO_ERROR);
  EXPECT_EQ(oryn::test::live_allocations(), live);

  char *empty = ERZFMT32("%s", "");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  DosFreeMem(empty);

  // Far longer than a usual fixed buffer; the result must be whole, 10000 characters and the two
  // brackets.
  const std::string big(10000, 'x');
  char *long_text = ERZFMT32("[%s]", big.c_str());
  ASSERT_NE(long_text, nullptr);
  EXPECT_EQ(std::strlen(long_text), big.size() + 2);
  DosFreeMem(long_text);
}

TEST(TraceFormat, NullWhenNoMemory) {
  oryn::fault::fail_next("DosAllocMem", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(ERZFMT32("ptr=%p", static_cast<void *>(nullptr)), nullptr);
  // Leaves no prepared failure behind for the tests that follow.
  oryn::fault::clear();
}

TEST(TraceEnvironment, MaskAndFileComeFromTheEnvironment) {
  const char *expect = std::getenv("KOVAZ_EXPECT_MASK");
  const char *path = std::getenv("KOVAZ_TRACE_FILE");
  if (expect == nullptr || path == nullptr) {
    GTEST_SKIP() << "run with KOVAZ_TRACE, KOVAZ_TRACE_FILE and KOVAZ_EXPECT_MASK set";
  }
  // Read as decimal; a text that is no number gives 0, so tracing is then expected to be off.
  const ULONG mask = static_cast<ULONG>(std::strtoul(expect, nullptr, 10));
  EXPECT_EQ(ERZTRACEON != 0, mask != 0);
  for (int bit = 0; bit < 32; ++bit) {
    // With an expected mask of 5, bits 0 and 2 must be on and the other thirty off.
    EXPECT_EQ(ERZENABLED32(1u << bit) != 0, ((mask >> bit) & 1) != 0) << bit;
  }
  // The file is opened for appending when the library loads; look only at
  // what this run adds.
  std::ifstream before(path, std::ios::ate);
  // Opened at its end, the file gives its present length as the position; one that cannot be
  // opened counts as empty.
  const std::streamoff start = before ? static_cast<std::streamoff>(before.tellg()) : 0;
  ERZTRACE32(ERZ_KIND_ENTRY, 0x1, "f", "x=1", "file");
  ERZTRACE32(ERZ_KIND_MESSAGE, 0x1, "hello", nullptr, nullptr);
  // Twenty bytes, so that the dump needs a full row of 16 and a short one of 4. The bytes not
  // listed are zero.
  const unsigned char bytes[20] = {1, 2, 3};
  const ULONG size = sizeof bytes;
  ERZTRACE32(ERZ_KIND_DUMP, 0x1, bytes, &size, nullptr);
  ERZTRACE32(ERZ_KIND_EXIT, 0x1, "f", "rsn=1:rc=0", nullptr);
  std::ifstream in(path);
  in.seekg(start);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  // The four records all use category 0x1, so without that bit the file must not have grown.
  if ((mask & 1) == 0) {
    EXPECT_TRUE(lines.empty());
    return;
  }
  const std::string t = "[" + std::to_string(oryn::current_thread_id()) + "] ";
  // One line each for entry, message and exit, and three for the dump: its heading and two rows.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], t + "> f(x=1) file");
  EXPECT_EQ(lines[1], t + "  hello");
  EXPECT_TRUE(lines[2].starts_with(t + "  dump 20 bytes at 0x")) << lines[2];
  EXPECT_EQ(lines[3], t + "    0000  01 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00  |................|");
  // The offset is hexadecimal, 0x10 for the 16 bytes before this row, and the short row is padded
  // so that the text column stays aligned.
  EXPECT_EQ(lines[4], t + "    0010  00 00 00 00                                      |....|");
  EXPECT_EQ(lines[5], t + "< f rsn=1:rc=0");
}

}  // namespace
