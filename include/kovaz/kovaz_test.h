// An in-memory sink of the trace library, for tests.
//
//   kovaz::test::Capture capture(0x1);   // tracing on, category bit 0 only
//   ...  run the code under test ...
//   EXPECT_TRUE(capture.contains("reason=DLL_PROCESS_ATTACH")) << capture.text();
//
// While a Capture lives, tracing is on with its mask and every record goes
// to it instead of to the trace output; the previous mask and output return
// when it ends. ERZTRACEON itself stays on from the first Capture on (the
// restored mask keeps every trace point quiet), because the library's
// long-lived threads read it as a plain word. Captures nest: the newest one
// records. All members are thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "oryn/os_types.h"

namespace kovaz::test {

struct Record {
  ULONG kind;     // ERZ_KIND_...
  ULONG mask;     // category mask of the trace point
  TID thread;     // Oryn thread id of the writer
  std::string a;  // texts of the record, "" for null; for a dump a and b are ""
  std::string b;
  std::string c;
  std::vector<unsigned char> dump;  // the bytes of a dump (kind 3)

  // The record as the trace output writes it, without the "[tid] " prefix,
  // e.g. "> velk_awt_oryn_MToolkit_init(self=0x1,parent=0x2) awt_toolkit",
  // "< velk_awt_oryn_MToolkit_init rsn=1:", "  message text".
  std::string line() const;
};

class Capture {
 public:
  explicit Capture(ULONG mask = 0xFFFFFFFFu);
  ~Capture();
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;

  std::vector<Record> records() const;
  // Texts of the message records (kind 2), in order.
  std::vector<std::string> messages() const;
  // Function names of the entry records (kind 1), in order.
  std::vector<std::string> entries() const;

  // Whether any record's line() holds the text; how many records' do.
  bool contains(std::string_view text) const;
  size_t count(std::string_view text) const;

  // Blocks until `times` records holding the text have arrived (true) or
  // the time is up (false): for traces written by another thread.
  bool wait_for(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                size_t times = 1) const;

  // Every record as the trace output would show it, one line each.
  std::string text() const;

  void clear();

 private:
  friend struct Sink;
  Capture *previous_;
  ULONG previous_mask_;
  std::vector<Record> records_;
};

// The mask a KOVAZ_TRACE value stands for ("0x1f", "31", "all"); false, and
// mask unchanged, when the text is not one.
bool parse_trace_mask(const char *text, ULONG &mask);

}  // namespace kovaz::test
