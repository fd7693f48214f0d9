// The screen of the QN desktop, for whatever shows or checks it: the PNG
// screenshot, tests, a live view. C++ only.
//
//   qn::screen::info()           size and depth of the screen
//   qn::screen::pointer()        the pointer: position, shape, its image and hot spot
//   qn::screen::copy_rgb(area)   pels of a rectangle, safe from any thread
//   qn::screen::Observer         told of changed rectangles and pointer changes
//   qn::screen::DamageCollector  an observer that gathers changes for another thread
//   qn::screen::save_png(path)   the whole screen as a PNG file
//
// Coordinates are screen pels with y upward: (0, 0) is the bottom-left pel.
// Only add_observer builds the desktop (a viewer watches from the start);
// the rest does not: while there is none the screen is 0 x 0, has no pels
// and no pointer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_test.h"

namespace qn::screen {

struct Info {
  int32_t width = 0;
  int32_t height = 0;
  int bitCount = 0;  // 8 (palette), 16 or 24
};
[[nodiscard]] Info info();

// A rectangle of pels: its bottom-left pel and its size.
struct Area {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Area &, const Area &) = default;
};

struct Pointer {
  LONG x = 0;  // position of the hot spot
  LONG y = 0;
  HPOINTER shape = 0;        // 0: no pointer shows
  test::PointerImage image;  // the shape's image and hot spot (empty without a shape)
};
[[nodiscard]] Pointer pointer();

// Copies the pels of area, clipped to the screen, as 0x00RRGGBB with the
// top row first (the order of images and browsers); *copied says what was
// copied. The copy is taken under the screen's lock, so a drawing in
// progress never tears it. False when area and the screen do not meet.
[[nodiscard]] bool copy_rgb(const Area &area, std::vector<uint32_t> &out, Area *copied = nullptr);

// Writes the whole screen as an 8-bit RGB PNG file.
[[nodiscard]] bool save_png(const char *path);

// Told of every change of the screen. The calls come on the thread that made
// the change, with the window system's locks held: note what changed and
// return; never call into the window system (copy_rgb included) from them.
class Observer {
 public:
  virtual ~Observer() = default;
  // The pels of area may have changed (a rectangle the drawing touched).
  virtual void damaged(const Area &area) = 0;
  // The pointer moved or changed its shape.
  virtual void pointer_changed() {}
  // A new screen replaced the old one (a test reset the desktop): size and
  // depth may differ, every pel is new.
  virtual void reset() {}
};
void add_observer(Observer *observer);
// Once it returns, no call to the observer is running or will come.
void remove_observer(Observer *observer);

// Gathers the changes for a consumer on another thread: a live view waits
// for changes, takes the rectangles and copies them out with copy_rgb.
class DamageCollector final : public Observer {
 public:
  DamageCollector();
  ~DamageCollector() override;
  DamageCollector(const DamageCollector &) = delete;
  DamageCollector &operator=(const DamageCollector &) = delete;

  struct Changes {
    std::vector<Area> areas;      // in the order they came
    bool pointerChanged = false;  // since the last take
    bool reset = false;           // a new screen: ask info() and copy all of it
  };
  // What changed since the last take (or since construction), emptied.
  [[nodiscard]] Changes take();
  // Waits until something changed or timeoutMs passed; true when something did.
  [[nodiscard]] bool wait(uint32_t timeoutMs);

  void damaged(const Area &area) override;
  void pointer_changed() override;
  void reset() override;

 private:
  // Beyond this many rectangles they are merged into their bounding box.
  static constexpr size_t kMaxAreas = 256;
  std::mutex mutex_;
  std::condition_variable changed_;
  Changes changes_;
};

}  // namespace qn::screen
