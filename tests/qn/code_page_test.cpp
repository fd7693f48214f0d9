// Code-page translation between 850, 437 and 1004.
#include <iconv.h>

#include <cstring>
#include <optional>
#include <string>

#include "code_page.h"
#include "support.h"

namespace qntest {
namespace {

std::string translate(ULONG from, ULONG to, const std::string &in) {
  std::string out(in.size() + 1, '\0');
  EXPECT_TRUE(WinCpTranslateString(0, from, in.c_str(), to, static_cast<ULONG>(out.size()), out.data()));
  out.resize(std::strlen(out.c_str()));
  return out;
}

TEST(CodePageTest, KnownCharactersMapBetweenPages) {
  struct Case {
    ULONG from, to;
    UCHAR in, out;
  } cases[] = {
      {1004, 850, 0xE9, 0x82},  // e acute
      {850, 1004, 0x82, 0xE9}, {1004, 437, 0xE9, 0x82},
      {1004, 850, 0xC0, 0xB7},                           // A grave: in 850, not in 437
      {1004, 437, 0xC0, 0x1A}, {437, 850, 0x9B, 0xBD},   // cent sign
      {850, 437, 0x9B, 0x1A},                            // o slash: not in 437
      {1004, 850, 0xA0, 0xFF},                           // no-break space
      {1004, 850, 0x8C, 0x1A},                           // OE ligature: only 1004 has it
      {1004, 850, 'A', 'A'},   {437, 1004, 0xE1, 0xDF},  // sharp s
  };
  for (const Case &c : cases) {
    EXPECT_EQ(WinCpTranslateChar(0, c.from, c.in, c.to), c.out) << c.from << "->" << c.to << " " << int(c.in);
  }
}

TEST(CodePageTest, PrintableLatin1RoundTripsThrough850) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b >= 0x7F && b < 0xA0) continue;
    const auto ch = static_cast<UCHAR>(b);
    const UCHAR there = WinCpTranslateChar(0, 1004, ch, 850);
    EXPECT_NE(there, 0x1A) << b;
    EXPECT_EQ(WinCpTranslateChar(0, 850, there, 1004), ch) << b;
  }
}

TEST(CodePageTest, EveryCharacterOf437FoundIn850ComesBack) {
  int shared = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const auto ch = static_cast<UCHAR>(b);
    const UCHAR there = WinCpTranslateChar(0, 437, ch, 850);
    if (there == 0x1A) continue;
    ++shared;
    EXPECT_EQ(WinCpTranslateChar(0, 850, there, 437), ch) << b;
  }
  // The box drawing, the accented letters and a few signs are common.
  EXPECT_GT(shared, 80);
}

TEST(CodePageTest, StringTranslationIsInPlaceAndStopsAtTheLimit) {
  char text[] = "caf\xE9 cr\xE8me";
  EXPECT_TRUE(WinCpTranslateString(0, 1004, text, 850, sizeof text, text));
  EXPECT_STREQ(text, "caf\x82 cr\x8Ame");
  char cut[8];
  EXPECT_TRUE(WinCpTranslateString(0, 850, "abcdefghij", 1004, 4, cut));
  EXPECT_STREQ(cut, "abc");
  EXPECT_FALSE(WinCpTranslateString(0, 850, "x", 1252, 2, cut));
  EXPECT_EQ(WinGetLastError(0), QNERR_CODEPAGE_NOT_SUPPORTED);
  EXPECT_FALSE(WinCpTranslateString(0, 850, nullptr, 1004, 2, cut));
}

// A caller that translates a text run by run around control bytes, giving
// each run its own length plus one as the limit, as the library does.
std::string translateRuns(std::string s, ULONG from, ULONG to) {
  auto isControl = [](char c) { return c == 8 || c == 9 || c == 10 || c == 12 || c == 13; };
  char *string = s.data();
  char *end = string + s.size();
  char *p = string;
  while (string < end) {
    while (*p && !isControl(*p)) ++p;
    const char saved = *p;
    *p = '\0';
    EXPECT_TRUE(WinCpTranslateString(0, from, string, to, static_cast<ULONG>(p - string + 1), string));
    *p = saved;
    string = ++p;
  }
  return s;
}

TEST(CodePageTest, RunsAroundControlBytesKeepTheControlBytes) {
  EXPECT_EQ(translateRuns("a\tb\r\n", 1004, 850), "a\tb\r\n");
  EXPECT_EQ(translateRuns("\xE9t\xE9\t\xC7"
                          "a\r\nfin",
                          1004, 850),
            "\x82t\x82\t\x80"
            "a\r\nfin");
  EXPECT_EQ(translateRuns(translateRuns("\xE9t\xE9\t\xC7"
                                        "a",
                                        1004, 850),
                          850, 1004),
            "\xE9t\xE9\t\xC7"
            "a");
  EXPECT_EQ(translate(1004, 437, "\xC0l\xE0"), "\x1Al\x85");
}

// The C library's character of one byte of a code page, or none.
std::optional<uint32_t> iconvCharacter(iconv_t cd, uint8_t byte) {
  char in = static_cast<char>(byte);
  uint32_t out = 0;
  char *ip = &in;
  char *op = reinterpret_cast<char *>(&out);
  size_t il = 1, ol = sizeof out;
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return ok ? std::optional<uint32_t>(out) : std::nullopt;
}

// The system's tables are the C library's, byte for byte, also where a byte
// has no character.
TEST(CodePageTest, TablesAgreeWithTheCLibraryByteForByte) {
  for (const auto &[id, name] : {std::pair{437u, "CP437"}, {850u, "CP850"}, {1004u, "CP1004"}}) {
    const iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no " << name;
    const qn::CodePage *page = qn::CodePage::find(id);
    ASSERT_NE(page, nullptr);
    for (int b = 0; b < 256; ++b) {
      const std::optional<uint32_t> theirs = iconvCharacter(cd, static_cast<uint8_t>(b));
      const uint16_t ours = page->toUnicode(static_cast<uint8_t>(b));
      if (theirs) {
        EXPECT_EQ(ours, *theirs) << name << " byte 0x" << std::hex << b;
      } else {
        EXPECT_EQ(ours, qn::CodePage::kNoCharacter) << name << " byte 0x" << std::hex << b;
      }
    }
    iconv_close(cd);
  }
}

}  // namespace
}  // namespace qntest
