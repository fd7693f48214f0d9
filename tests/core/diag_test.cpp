// The trace and error helpers: entry and exit records, error texts with the
// file and line of the failing call, beeps, CheckQN and exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_misc.h"

// Gives the trace macros both ways out: a negative x leaves with reason 2 and no text, any other x
// with reason 1 and the reply.
extern "C" long diagSample(long x) {
  AWT_ENTRY(AWT_MASK_SERVICE, "x=%li", x);
  AWT_TRACE("halfway x=%li", x);
  if (x < 0) {
    AWT_EXIT_VOID(2);
    return 0;
  }
  AWT_EXIT(1, "reply=%li", 2 * x);
  return 2 * x;
}

namespace {

using kovaz::test::Capture;
using kovaz::test::Record;

class Diag : public testing::Test {
 protected:
  // Beeps are collected for the whole process, so those of earlier tests are dropped before the
  // counts below are checked.
  void SetUp() override { oryn::test::clear_beeps(); }
  void TearDown() override { oryn::fault::clear(); }
};

TEST_F(Diag, EntryAndExitRecordsCarryNameParametersFileAndReason) {
  Capture capture(AWT_MASK_SERVICE);
  EXPECT_EQ(diagSample(5), 10);
  EXPECT_EQ(diagSample(-1), 0);
  const std::vector<Record> r = capture.records();
  // Each call writes an entry, a message and an exit, so the second call starts at index 3 and
  // r[5] is its exit. The assertion stops the test before a short list is indexed.
  ASSERT_EQ(r.size(), 6u) << capture.text();
  EXPECT_EQ(r[0].kind, ERZ_KIND_ENTRY);
  EXPECT_EQ(r[0].a, "diagSample");
  EXPECT_EQ(r[0].b, "x=5");
  EXPECT_EQ(r[0].c, "diag_test");
  EXPECT_EQ(r[1].kind, ERZ_KIND_MESSAGE);
  EXPECT_EQ(r[1].a, "halfway x=5");
  EXPECT_EQ(r[2].kind, ERZ_KIND_EXIT);
  EXPECT_EQ(r[2].a, "diagSample");
  EXPECT_EQ(r[2].b, "rsn=1:reply=10");
  // An exit without a value keeps the colon with nothing after it.
  EXPECT_EQ(r[5].b, "rsn=2:");
  for (const Record &rec : r) EXPECT_EQ(rec.mask, AWT_MASK_SERVICE);
}

TEST_F(Diag, NothingIsWrittenForCategoriesThatAreOff) {
  // diagSample traces under the service category, which this capture leaves off.
  Capture capture(AWT_MASK_NATIVE);
  diagSample(1);
  EXPECT_TRUE(capture.records().empty()) << capture.text();
}

TEST_F(Diag, UnformattableTextsAreShownEmpty) {
  Capture capture(AWT_MASK_SERVICE);
  // Every text of the trace library's formatter fails for this call.
  oryn::fault::fail_next("DosAllocMem", ERROR_NOT_ENOUGH_MEMORY, oryn::fault::kAlways);
  // The reply must still be 6: a trace that cannot be formatted may not change what the function
  // does.
  EXPECT_EQ(diagSample(3), 6);
  // The fault was set to hit every call, so it is lifted before the records are fetched and
  // compared.
  oryn::fault::clear();
  const std::vector<Record> r = capture.records();
  // The records themselves are still written; only their formatted text is lost.
  ASSERT_EQ(r.size(), 3u) << capture.text();
  EXPECT_EQ(r[0].b, "");
  EXPECT_EQ(r[2].kind, ERZ_KIND_EXIT);
}

TEST_F(Diag, OrynErrorTracesFileLineAndCodeAndBeepsHalfASecond) {
  Capture capture(AWT_MASK_NATIVE);
  // The macro records its own line, so this must stay directly above it; a line put between them
  // makes the expected number wrong.
  const int line = __LINE__ + 1;
  ORYN_ERROR(ERROR_INVALID_HANDLE);
  const std::vector<Record> r = capture.records();
  ASSERT_EQ(r.size(), 1u) << capture.text();
  EXPECT_EQ(r[0].kind, ERZ_KIND_MESSAGE);
  // The error arrives although the capture asked for the native category only, so errors do not
  // depend on the chosen categories.
  EXPECT_EQ(r[0].mask, AWT_MASK_ERROR);
  EXPECT_EQ(r[0].a, "*Error* File:diag_test Line:" + std::to_string(line) + " (Oryn error) rc=6");
  const auto beeps = oryn::test::beeps();
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].frequency, 2048u);
  EXPECT_EQ(beeps[0].duration, 500u);
}

TEST_F(Diag, QNErrorTracesTheLastErrorAndBeepsBriefly) {
  Capture capture(AWT_MASK_NATIVE);
  // The made-up handle makes this call fail and sets the last error that QN_ERROR reads. Another
  // QN call in between could replace it.
  EXPECT_EQ(WinQueryWindow(static_cast<HWND>(0x7FFF1234u), QW_PARENT), NULLHANDLE);
  const int line = __LINE__ + 1;
  QN_ERROR();
  ASSERT_EQ(capture.messages().size(), 1u) << capture.text();
  char expected[128];
  std::snprintf(expected, sizeof expected, "*Error* File:diag_test Line:%d (QN error %x)", line,
                QNERR_INVALID_HWND);
  EXPECT_EQ(capture.messages()[0], expected);
  const auto beeps = oryn::test::beeps();
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].frequency, 2048u);
  // The shorter beep tells a QN error from an Oryn error, which has the same pitch but lasts 500.
  EXPECT_EQ(beeps[0].duration, 100u);
}

TEST_F(Diag, CheckQNTracesEveryCallAndReportsOnlyTheFailureValue) {
  Capture capture(AWT_MASK_IMAGE);
  const int okLine = __LINE__ + 1;
  // The second argument is the value that means failure. Here 5 differs from 0, so the call is
  // traced but no error is reported, and the value is passed through.
  EXPECT_EQ(CHECK_QN(5u, 0, "x = five()"), 5u);
  EXPECT_TRUE(oryn::test::beeps().empty());
  // Sets a known last error for the failing check below, whose own argument is just a constant.
  EXPECT_EQ(WinQueryWindow(static_cast<HWND>(0x7FFF1234u), QW_PARENT), NULLHANDLE);
  const int failLine = __LINE__ + 1;
  EXPECT_EQ(CHECK_QN(0u, 0, "hwnd = nothing()"), 0u);
  const auto m = capture.messages();
  // Each check gives one call trace and the failed one adds an error line, which makes three. The
  // results read 0x5 and plain 0, because zero gets no prefix.
  ASSERT_EQ(m.size(), 3u) << capture.text();
  EXPECT_EQ(m[0], "QN call: diag_test(" + std::to_string(okLine) + ") x = five() returns 0x5");
  EXPECT_EQ(m[1], "QN call: diag_test(" + std::to_string(failLine) + ") hwnd = nothing() returns 0");
  char expected[128];
  std::snprintf(expected, sizeof expected, "*Error*: %x diag_test(%d) hwnd = nothing()", QNERR_INVALID_HWND,
                failLine);
  EXPECT_EQ(m[2], expected);
  EXPECT_EQ(oryn::test::beeps().size(), 1u);
}

TEST_F(Diag, SignalTracesTheExceptionAndLeavesItPending) {
  Capture capture(AWT_MASK_NATIVE);
  AwtSignal("java/lang/InternalError", "WinInitialize failed");
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0], "*Exception*: java/lang/InternalError");
  auto e = vm::pending_exception();
  // AwtSignal only raises the exception and returns, so it has to be found still pending here.
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/InternalError");
  EXPECT_EQ(e->message.value_or(""), "WinInitialize failed");
  // Cleared so that the exception does not reach the next test on this thread.
  vm::clear_exception();
}

TEST_F(Diag, FontDumpsShowEveryFieldAlignedWithFlagsInHex) {
  FATTRS fa{};
  fa.usRecordLength = sizeof(FATTRS);
  fa.fsSelection = 0x21;
  fa.lMatch = -3;
  // Five bytes are the four letters and the terminator.
  std::memcpy(fa.szFacename, "Helv", 5);
  FONTMETRICS fm{};
  // The name fills its whole field, so the dump has to stop at the field's size; the expected line
  // holds exactly that many letters.
  std::memset(fm.szFacename, 'x', sizeof fm.szFacename);  // no terminator
  fm.fsDefn = 0x4;
  fm.sNominalPointSize = 120;
  fm.panose.bFamilyType = 2;
  fm.panose.bXHeight = 0xb;
  Capture capture(AWT_MASK_FONT);
  DumpFontAttrs(&fa);
  DumpFontMetrics(&fm);
  const auto m = capture.messages();
  // Lines are compared whole, so the padding before the equals sign counts too, while their order
  // in the dump does not.
  auto has = [&m](const std::string &line) { return std::find(m.begin(), m.end(), line) != m.end(); };
  EXPECT_TRUE(has("FATTRS:")) << capture.text();
  EXPECT_TRUE(has("usRecordLength       = " + std::to_string(sizeof(FATTRS))));
  EXPECT_TRUE(has("fsSelection (hex)    = 21"));
  EXPECT_TRUE(has("lMatch               = -3"));
  EXPECT_TRUE(has("szFacename           = 'Helv'"));
  EXPECT_TRUE(has("FONTMETRICS:"));
  EXPECT_TRUE(has("szFacename           = '" + std::string(sizeof fm.szFacename, 'x') + "'"));
  EXPECT_TRUE(has("fsDefn (hex)         = 4"));
  EXPECT_TRUE(has("sNominalPointSize    = 120"));
  EXPECT_TRUE(has("PANOSE structure (in hex):"));
  EXPECT_TRUE(has("    bFamilyType        = 2"));
  EXPECT_TRUE(has("    bXHeight           = b"));
  EXPECT_EQ(capture.entries(), (std::vector<std::string>{"DumpFontAttrs", "DumpFontMetrics"}));
  EXPECT_TRUE(capture.contains("DumpFontAttrs(pfa=0x"));
}

TEST(DiagFile, FileNamesLoseFoldersAndExtension) {
  // Being constexpr, the name is cut at compile time, and the result is an array-like value that
  // must outlast the pointer taken from it.
  static constexpr auto a = awt_diag::stem("src/oryn/velk/awt_if_fncs.cpp");
  EXPECT_STREQ(a.data(), "awt_if_fncs");
  static constexpr auto b = awt_diag::stem("plain");
  EXPECT_STREQ(b.data(), "plain");
  // Both kinds of slash end a folder, the dot in the folder y.z is ignored, and only the last
  // extension goes, which leaves file.tar.
  static constexpr auto c = awt_diag::stem("C:\\x\\y.z\\file.tar.gz");
  EXPECT_STREQ(c.data(), "file.tar");
}

}  // namespace
