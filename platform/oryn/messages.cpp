// Message files (format: oryn/oryn.h) and the standard handles.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "internal.h"
#include "oryn/oryn_path.h"
#include "oryn/oryn_test.h"

namespace oryn::detail {
namespace {

// 1,048,576 bytes; a file of exactly this size is still read.
constexpr std::streamoff kMaxFileSize = 1 << 20;

enum class Lookup { found, missing, damaged };

// Finds message `number` in the file's text; `text` receives it with its
// escapes resolved. The whole file is checked, so a damaged file is
// reported whichever message is asked for.
Lookup find_message(const std::string &file, ULONG number, std::string &text) {
  bool found = false;
  // One flag for each number that four digits can spell, 0 to 9999, so the index below stays in
  // range.
  bool seen[10000] = {};
  size_t pos = 0;
  while (pos < file.size()) {
    size_t end = file.find('\n', pos);
    if (end == std::string::npos) {
      // A last line without a newline runs to the end of the file; pos then passes the size and
      // ends the loop.
      end = file.size();
    }
    std::string_view line(file.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    // A line is four digits, alone or followed by a space and the text. "0042 Hello" is message 42
    // with the text "Hello", "0042" is message 42 with no text, and "00420" damages the file.
    if (line.size() < 4 || (line.size() > 4 && line[4] != ' ')) {
      return Lookup::damaged;
    }
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i) {
      if (line[i] < '0' || line[i] > '9') {
        return Lookup::damaged;
      }
      value = value * 10 + static_cast<unsigned>(line[i] - '0');
    }
    // A number used twice damages the file, even when another message was asked for.
    if (seen[value]) {
      return Lookup::damaged;
    }
    seen[value] = true;
    if (value != number) {
      continue;
    }
    // No return here: the lines that follow must still pass the format and duplicate checks.
    found = true;
    std::string_view raw = line.size() > 4 ? line.substr(5) : std::string_view();
    text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      // Escapes are taken from left to right, so two backslashes and an n give a backslash and an
      // n, not a newline. A backslash before any other character, or at the end of the line, stays
      // as it is.
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        const char next = raw[i + 1];
        if (next == 'n' || next == 't' || next == '\\') {
          text.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : '\\');
          ++i;
          continue;
        }
      }
      text.push_back(raw[i]);
    }
  }
  return found ? Lookup::found : Lookup::missing;
}

// Replaces %1 to %9 by the table's texts and %% by a percent sign. With the two texts "a" and "b",
// "%1 of %3%%" becomes "a of %3%": a number above count is left standing. Inserted texts are not
// scanned again, so a percent sign inside one stays literal.
std::string insert_texts(const std::string &message, PCHAR *table, ULONG count) {
  std::string result;
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '%' && i + 1 < message.size()) {
      const char next = message[i + 1];
      if (next == '%') {
        result.push_back('%');
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9' && static_cast<ULONG>(next - '0') <= count) {
        const PCHAR insert = table[next - '1'];
        // A null entry makes its placeholder vanish.
        if (insert != nullptr) {
          result += insert;
        }
        ++i;
        continue;
      }
    }
    result.push_back(message[i]);
  }
  return result;
}

// An oversized file gives an empty string with too_big set, and one that cannot be opened or fully
// read gives nullopt. too_big is not written on every path, so the caller sets it to false first.
std::optional<std::string> read_file(const std::string &host_path, bool &too_big) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileSize) {
    too_big = size > kMaxFileSize;
    return too_big ? std::optional<std::string>(std::string()) : std::nullopt;
  }
  in.seekg(0);
  std::string content(static_cast<size_t>(size), '\0');
  in.read(content.data(), size);
  if (in.gcount() != size) {
    return std::nullopt;
  }
  return content;
}

// write may take only part of the data, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
bool write_all(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace
}  // namespace oryn::detail

namespace oryn::test {

struct PutMessageSink {
  static std::mutex &lock() {
    static auto *m = new std::mutex;
    return *m;
  }
  // Read and changed only with lock() held.
  static PutMessageCapture *&current() {
    static PutMessageCapture *capture = nullptr;
    return capture;
  }
  // True when a capture took the text.
  static bool put(HFILE hfile, std::string_view text) {
    std::lock_guard guard(lock());
    PutMessageCapture *capture = current();
    if (capture == nullptr) {
      return false;
    }
    (hfile == 1 ? capture->out_ : capture->err_).append(text);
    return true;
  }
};

// Captures nest: the newest takes all the text, and its destructor puts the previous one back.
// They must end in reverse order of creation, or the current pointer would be left on a destroyed
// capture.
PutMessageCapture::PutMessageCapture() {
  std::lock_guard guard(PutMessageSink::lock());
  previous_ = PutMessageSink::current();
  PutMessageSink::current() = this;
}

PutMessageCapture::~PutMessageCapture() {
  std::lock_guard guard(PutMessageSink::lock());
  PutMessageSink::current() = previous_;
}

std::string PutMessageCapture::text(HFILE hfile) const {
  std::lock_guard guard(PutMessageSink::lock());
  return hfile == 1 ? out_ : hfile == 2 ? err_ : std::string();
}

void PutMessageCapture::clear() {
  std::lock_guard guard(PutMessageSink::lock());
  out_.clear();
  err_.clear();
}

}  // namespace oryn::test

extern "C" {

APIRET DosGetMessage(PCHAR *pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgNumber, PCSZ pszFile,
                     PULONG pcbMsg) {
  ORYN_FAULT_POINT();
  if (pBuf == nullptr || pcbMsg == nullptr || pszFile == nullptr || (cTable > 0 && pTable == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  // A placeholder has a single digit, so a tenth text could not be named.
  if (cTable > 9) {
    return ERROR_MR_INV_IVCOUNT;
  }
  bool too_big = false;
  auto file = oryn::detail::read_file(oryn::path::to_host(pszFile), too_big);
  // Tested before `file`, which holds an empty string in this case and would pass for an empty
  // message file.
  if (too_big) {
    return ERROR_MR_INV_MSGF_FORMAT;
  }
  if (!file) {
    return ERROR_FILE_NOT_FOUND;
  }
  if (msgNumber > 9999) {
    return ERROR_MR_MID_NOT_FOUND;
  }
  std::string message;
  switch (oryn::detail::find_message(*file, msgNumber, message)) {
    case oryn::detail::Lookup::damaged:
      return ERROR_MR_INV_MSGF_FORMAT;
    case oryn::detail::Lookup::missing:
      return ERROR_MR_MID_NOT_FOUND;
    case oryn::detail::Lookup::found:
      break;
  }
  message = oryn::detail::insert_texts(message, pTable, cTable);
  // With cbBuf 5, "Hi" is copied and terminated, "Hello" fills the buffer without a terminator and
  // still succeeds, and "Hello!" is cut to "Hello" with ERROR_MR_MSG_TOO_LONG. The caller must
  // therefore go by the returned length.
  const bool cut = message.size() > cbBuf;
  const size_t length = cut ? cbBuf : message.size();
  std::memcpy(pBuf, message.data(), length);
  if (length < cbBuf) {
    pBuf[length] = '\0';
  }
  *pcbMsg = static_cast<ULONG>(length);
  return cut ? ERROR_MR_MSG_TOO_LONG : NO_ERROR;
}

APIRET DosPutMessage(HFILE hfile, ULONG cbMsg, PCHAR pBuf) {
  ORYN_FAULT_POINT();
  if (hfile != 1 && hfile != 2) {
    return ERROR_INVALID_HANDLE;
  }
  if (cbMsg > 0 && pBuf == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::string_view text(pBuf != nullptr ? pBuf : "", cbMsg);
  // Text taken by a capture does not reach the real descriptor.
  if (oryn::test::PutMessageSink::put(hfile, text)) {
    return NO_ERROR;
  }
  return oryn::detail::write_all(static_cast<int>(hfile), text.data(), text.size()) ? NO_ERROR
                                                                                    : ERROR_INVALID_HANDLE;
}

}  // extern "C"
