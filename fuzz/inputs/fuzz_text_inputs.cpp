// The texts the system reads from outside: the trace mask (KOVAZ_TRACE),
// the desktop configuration (QN_SCREEN, QN_DEPTH, QN_DBLCLKTIME,
// QN_CODEPAGE, QN_QUEUE_SIZE) and message files (DosGetMessage, with
// insertion texts). The first byte picks the reader; the rest is its input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kovaz/kovaz_test.h"
#include "oryn/oryn.h"
#include "qn/qn_test.h"

namespace {

const char *const kConfigVariables[] = {"QN_SCREEN", "QN_DEPTH", "QN_DBLCLKTIME", "QN_CODEPAGE",
                                        "QN_QUEUE_SIZE"};

void traceMask(const std::string &text) {
  ULONG mask = 0x5a5a5a5au;
  if (!kovaz::test::parse_trace_mask(text.c_str(), mask) && mask != 0x5a5a5a5au) std::abort();
}

void desktopConfig(const std::string &text) {
  // One variable per line, in the order above.
  size_t at = 0;
  for (const char *name : kConfigVariables) {
    const size_t end = text.find('\n', at);
    const std::string value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    setenv(name, value.c_str(), 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  const qn::config::DesktopConfig c = qn::config::from_environment();
  if (c.width <= 0 || c.height <= 0 || (c.bitCount != 8 && c.bitCount != 16 && c.bitCount != 24) ||
      (c.codePage != 850 && c.codePage != 437 && c.codePage != 1004) || c.defaultQueueSize == 0)
    std::abort();
  for (const char *name : kConfigVariables) unsetenv(name);
}

void messageFile(const std::string &text) {
  // Two bytes of message number and buffer size, then the file.
  if (text.size() < 2) return;
  static const std::string host = "/tmp/kovaw-fuzz-" + std::to_string(getpid()) + ".msg";
  static const std::string file = "C:" + [] {
    std::string p = host;
    for (char &ch : p)
      if (ch == '/') ch = '\\';
    return p;
  }();
  FILE *f = std::fopen(host.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(text.data() + 2, 1, text.size() - 2, f);
  std::fclose(f);
  char first[] = "one", second[] = "%2 two";
  PCHAR table[] = {first, second};
  char buffer[300];
  const ULONG cb = static_cast<uint8_t>(text[1]) + 1u;
  ULONG length = 0xFFFF;
  const APIRET rc = DosGetMessage(table, 2, buffer, cb, static_cast<uint8_t>(text[0]), file.c_str(), &length);
  if ((rc == NO_ERROR || rc == ERROR_MR_MSG_TOO_LONG) && length > cb) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      traceMask(text);
      break;
    case 1:
      desktopConfig(text);
      break;
    default:
      messageFile(text);
      break;
  }
  return 0;
}
