// The trace library.
//
// Configuration, read when the library is loaded:
//   KOVAZ_TRACE       category mask: "0x1f" (hex), "17" (decimal) or "all";
//                     unset, empty, 0 or unreadable: tracing off.
//   KOVAZ_TRACE_FILE  host path of the output, opened for appending;
//                     default (or when it cannot be opened) standard error.
//
// Output: one line per record, "[tid] " and then
//   DllMain                         kind 0
//   > function(parameters) file    kind 1, entry
//     message text                  kind 2
//     dump 3 bytes at 0x...         kind 3, then lines of 16 bytes:
//       0000  41 42 43  |ABC|
//   < function rsn=1:result         kind 4, exit
// Texts are written as they are, never used as a format.
#include "kovaz/kovaz.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kovaz/kovaz_test.h"
#include "oryn/oryn.h"
#include "oryn/thread.h"

extern "C" {
volatile ULONG ERZTRACEON = 0;
}

namespace kovaz {
namespace {

// Dumps longer than this are shown (and captured) cut.
constexpr ULONG kMaxDump = 64 * 1024;

std::atomic<ULONG> enabled_mask{0};

void set_on(ULONG on) { __atomic_store_n(&ERZTRACEON, on, __ATOMIC_RELEASE); }
ULONG is_on() { return __atomic_load_n(&ERZTRACEON, __ATOMIC_ACQUIRE); }

// Returns the mask of a KOVAZ_TRACE value; false when it cannot be read.
bool parse_mask(const char *text, ULONG &mask) {
  if (std::strcmp(text, "all") == 0 || std::strcmp(text, "ALL") == 0) {
    mask = 0xFFFFFFFFu;
    return true;
  }
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char *end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, hex ? 16 : 10);
  if (end == text || *end != '\0' || errno != 0 || value > 0xFFFFFFFFull || text[0] == '-') {
    return false;
  }
  mask = static_cast<ULONG>(value);
  return true;
}

struct Output {
  std::mutex mutex;
  std::condition_variable recorded;  // for Capture::wait_for
  FILE *file = stderr;
  test::Capture *capture = nullptr;
};

Output &output() {
  static auto *instance = new Output;  // usable by threads still tracing at exit
  return *instance;
}

struct Configure {
  Configure() {
    Output &out = output();
    const char *mask_text = std::getenv("KOVAZ_TRACE");
    ULONG mask = 0;
    if (mask_text != nullptr && *mask_text != '\0' && !parse_mask(mask_text, mask)) {
      std::fprintf(stderr, "KOVAZ_G: KOVAZ_TRACE=%s is not a mask; tracing stays off\n", mask_text);
      mask = 0;
    }
    if (const char *path = std::getenv("KOVAZ_TRACE_FILE"); path != nullptr && *path != '\0') {
      if (FILE *file = std::fopen(path, "a"); file != nullptr) {
        out.file = file;
      } else {
        std::fprintf(stderr, "KOVAZ_G: cannot open KOVAZ_TRACE_FILE=%s; tracing to stderr\n", path);
      }
    }
    enabled_mask.store(mask);
    set_on(mask != 0 ? 1 : 0);
  }
} configure;

std::string text_of(const void *p) { return p != nullptr ? static_cast<const char *>(p) : ""; }

std::string hex_lines(const std::vector<unsigned char> &bytes, std::string_view indent) {
  std::string lines;
  char cell[24];
  for (size_t row = 0; row < bytes.size(); row += 16) {
    std::snprintf(cell, sizeof cell, "%04zx", row);
    lines += indent;
    lines += cell;
    lines += " ";
    std::string ascii;
    for (size_t i = row; i < row + 16; ++i) {
      if (i < bytes.size()) {
        std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
        lines += cell;
        ascii.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.');
      } else {
        lines += "   ";
      }
    }
    lines += "  |" + ascii + "|\n";
  }
  return lines;
}

test::Record make_record(ULONG kind, ULONG mask, const void *a, const void *b, const void *c) {
  test::Record r{kind, mask, oryn::current_thread_id(), {}, {}, {}, {}};
  switch (kind) {
    case ERZ_KIND_DLLMAIN:
    case ERZ_KIND_MESSAGE:
      r.a = text_of(a);
      break;
    case ERZ_KIND_ENTRY:
      r.a = text_of(a);
      r.b = text_of(b);
      r.c = text_of(c);
      break;
    case ERZ_KIND_EXIT:
      r.a = text_of(a);
      r.b = text_of(b);
      break;
    case ERZ_KIND_DUMP:
      if (a != nullptr && b != nullptr) {
        ULONG size;
        std::memcpy(&size, b, sizeof size);
        const auto *bytes = static_cast<const unsigned char *>(a);
        r.dump.assign(bytes, bytes + std::min(size, kMaxDump));
        if (size > kMaxDump) {
          r.b = "(cut from " + std::to_string(size) + " bytes)";
        }
      }
      char address[32];
      std::snprintf(address, sizeof address, "%p", a);
      r.c = address;
      break;
    default:
      break;  // an unknown kind: its pointers are not trusted
  }
  return r;
}

}  // namespace

// Lets Capture reach the output state.
namespace test {

struct Sink {
  static void write(Record &&record) {
    Output &out = output();
    std::lock_guard lock(out.mutex);
    if (out.capture != nullptr) {
      out.capture->records_.push_back(std::move(record));
      out.recorded.notify_all();
      return;
    }
    std::string prefix = "[" + std::to_string(record.thread) + "] ";
    std::string lines = record.line();
    std::string text;
    size_t pos = 0;
    while (pos < lines.size()) {
      size_t end = lines.find('\n', pos);
      if (end == std::string::npos) {
        end = lines.size();
      }
      text += prefix;
      text.append(lines, pos, end - pos);
      text.push_back('\n');
      pos = end + 1;
    }
    std::fputs(text.c_str(), out.file);
    std::fflush(out.file);
  }
};

std::string Record::line() const {
  switch (kind) {
    case ERZ_KIND_DLLMAIN:
      return a;
    case ERZ_KIND_ENTRY:
      return "> " + a + "(" + b + ") " + c;
    case ERZ_KIND_MESSAGE:
      return "  " + a;
    case ERZ_KIND_DUMP: {
      std::string head = "  dump " + std::to_string(dump.size()) + " bytes at " + c;
      if (!b.empty()) {
        head += " " + b;
      }
      return head + "\n" + hex_lines(dump, "    ");
    }
    case ERZ_KIND_EXIT:
      return "< " + a + " " + b;
    default:
      return "  (record of unknown kind " + std::to_string(kind) + ")";
  }
}

Capture::Capture(ULONG mask) {
  Output &out = output();
  std::lock_guard lock(out.mutex);
  previous_ = out.capture;
  previous_mask_ = enabled_mask.load();
  out.capture = this;
  enabled_mask.store(mask);
  // ERZTRACEON is read as a plain word by threads that live for the whole
  // process; it is written only when it changes, and stays on afterwards:
  // with the mask restored, ERZENABLED32 keeps every trace point quiet.
  if (is_on() == 0) {
    set_on(1);
  }
}

Capture::~Capture() {
  Output &out = output();
  std::lock_guard lock(out.mutex);
  out.capture = previous_;
  enabled_mask.store(previous_mask_);
}

std::vector<Record> Capture::records() const {
  std::lock_guard lock(output().mutex);
  return records_;
}

std::vector<std::string> Capture::messages() const {
  std::lock_guard lock(output().mutex);
  std::vector<std::string> texts;
  for (const Record &r : records_) {
    if (r.kind == ERZ_KIND_MESSAGE) {
      texts.push_back(r.a);
    }
  }
  return texts;
}

std::vector<std::string> Capture::entries() const {
  std::lock_guard lock(output().mutex);
  std::vector<std::string> names;
  for (const Record &r : records_) {
    if (r.kind == ERZ_KIND_ENTRY) {
      names.push_back(r.a);
    }
  }
  return names;
}

bool Capture::contains(std::string_view text) const { return count(text) > 0; }

size_t Capture::count(std::string_view text) const {
  std::lock_guard lock(output().mutex);
  size_t n = 0;
  for (const Record &r : records_) {
    if (r.line().find(text) != std::string::npos) {
      ++n;
    }
  }
  return n;
}

bool Capture::wait_for(std::string_view text, std::chrono::milliseconds timeout, size_t times) const {
  Output &out = output();
  std::unique_lock lock(out.mutex);
  size_t checked = 0, found = 0;
  return out.recorded.wait_for(lock, timeout, [&] {
    for (; checked < records_.size() && found < times; ++checked) {
      if (records_[checked].line().find(text) != std::string::npos) ++found;
    }
    return found >= times;
  });
}

std::string Capture::text() const {
  std::lock_guard lock(output().mutex);
  std::string all;
  for (const Record &r : records_) {
    std::string line = r.line();
    all += "[" + std::to_string(r.thread) + "] " + line;
    if (line.empty() || line.back() != '\n') {
      all.push_back('\n');
    }
  }
  return all;
}

void Capture::clear() {
  std::lock_guard lock(output().mutex);
  records_.clear();
}

bool parse_trace_mask(const char *text, ULONG &mask) { return text != nullptr && parse_mask(text, mask); }

}  // namespace test
}  // namespace kovaz

extern "C" {

ULONG ERZENABLED32(ULONG mask) {
  return (mask & kovaz::enabled_mask.load(std::memory_order_relaxed)) != 0 ? 1 : 0;
}

char *ERZFMT32(const char *format, ...) {
  if (format == nullptr) {
    return nullptr;
  }
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  char *text = nullptr;
  if (length >= 0) {
    PVOID memory = nullptr;
    if (DosAllocMem(&memory, static_cast<ULONG>(length) + 1, PAG_READ | PAG_WRITE | PAG_COMMIT) == NO_ERROR) {
      text = static_cast<char *>(memory);
      std::vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
    }
  }
  va_end(again);
  return text;
}

void ERZTRACE32(ULONG kind, ULONG mask, const void *a, const void *b, const void *c) {
  // Trace points test the category before they call; a call for a category
  // that is off is dropped here too. The DllMain record has no category and
  // is written whenever any category is on.
  const ULONG enabled = kovaz::enabled_mask.load(std::memory_order_relaxed);
  if (kovaz::is_on() == 0 || enabled == 0 || (kind != ERZ_KIND_DLLMAIN && (mask & enabled) == 0)) {
    return;
  }
  kovaz::test::Sink::write(kovaz::make_record(kind, mask, a, b, c));
}

}  // extern "C"
