// Code-page translation of window texts: the window system's
// WinCpTranslateString and the library's translate, between any code pages
// the input names, on any bytes. The first four bytes pick the code pages
// and the output size; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qn/qn.h"
#include "velk/awt_misc.h"

namespace {

constexpr ULONG kPages[] = {850, 437, 1004, 0, 65535};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  const ULONG from = kPages[data[0] % 5], to = kPages[data[1] % 5];
  const ULONG cb = static_cast<ULONG>(data[2] | data[3] << 8) % 4096;
  std::string text(reinterpret_cast<const char *>(data) + 4, size - 4);
  text.push_back('\0');

  std::string out(cb + 1, '\x7f');
  if (WinCpTranslateString(NULLHANDLE, from, text.c_str(), to, cb, out.data())) {
    // At most cb - 1 characters and a terminator, nothing written beyond.
    const size_t length = std::strlen(out.c_str());
    if (cb == 0 || length > cb - 1 || length > std::strlen(text.c_str()) || out[cb] != '\x7f') std::abort();
  }

  std::string inPlace = text;
  const size_t before = std::strlen(inPlace.c_str());
  if (translate(inPlace.data(), from, to) != inPlace.data()) std::abort();
  if (std::strlen(inPlace.c_str()) > before) std::abort();
  return 0;
}
