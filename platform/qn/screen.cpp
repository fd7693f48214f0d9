// The desktop's screen and its interface for viewers (qn_screen.h).
#include "screen.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "desktop.h"

namespace qn {

namespace {

screen::Area areaOf(const gfx::Rect &r) { return screen::Area{r.x0, r.y0, r.width(), r.height()}; }

}  // namespace

// The surface must not be null. It is filled before it is published, and the old one is destroyed
// only after current_ points to the new one. The observers are told after mutex_ is released, so a
// reset handler may read the new screen through copy_rgb.
void Screen::replace(std::unique_ptr<gfx::Surface> surface, uint32_t pixel) {
  {
    std::lock_guard lock(mutex_);
    surface->fill(pixel);
    current_.store(surface.get(), std::memory_order_release);
    surface_ = std::move(surface);  // the old one goes only now
  }
  notify([](screen::Observer &o) { o.reset(); });
}

// Clips to the framebuffer and drops what lies outside. As mutex() is held, an observer must not
// call info, copy_rgb or save_png from here: they lock the same non-recursive mutex.
void Screen::damaged(const gfx::Rect &area) {
  if (!surface_) return;
  const gfx::Rect r = area.intersected(surface_->bounds());
  if (r.isEmpty()) return;
  notify([&](screen::Observer &o) { o.damaged(areaOf(r)); });
}

void Screen::pointerChanged() {
  notify([](screen::Observer &o) { o.pointer_changed(); });
}

void Screen::addObserver(screen::Observer *observer) {
  std::lock_guard lock(observersMutex_);
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

// Waits for a notify in progress, so the observer is no longer in use once this returns. For the
// same reason it must not be called from within an observer's callback.
void Screen::removeObserver(screen::Observer *observer) {
  std::lock_guard lock(observersMutex_);
  std::erase(observers_, observer);
}

namespace screen {

Info info() {
  Desktop *d = Desktop::existing();
  if (!d) return Info{};
  std::lock_guard lock(d->screen.mutex());
  const gfx::Surface *s = d->screen.surface();
  return s ? Info{s->width(), s->height(), s->bitCount()} : Info{};
}

// Takes the desktop's lock, not the screen's, as pointer changes happen under that one. An unknown
// or empty shape leaves the image at its default.
Pointer pointer() {
  Pointer p;
  Desktop *d = Desktop::existing();
  if (!d) return p;
  Lock lk(d->mu);
  p.x = d->input.pointer.x;
  p.y = d->input.pointer.y;
  p.shape = d->input.pointerShape;
  if (const PointerShape *shape = d->pointers.get(p.shape); shape && !shape->images.empty()) {
    p.image = shape->images.front();
  }
  return p;
}

bool copy_rgb(const Area &area, std::vector<uint32_t> &out, Area *copied) {
  Desktop *d = Desktop::existing();
  if (!d) return false;
  std::lock_guard lock(d->screen.mutex());
  const gfx::Surface *s = d->screen.surface();
  if (!s) return false;
  // The far edges are summed in 64 bits, as x + width can pass the 32-bit limit.
  const gfx::Rect wanted{area.x, area.y, gfx::saturate32(int64_t{area.x} + area.width),
                         gfx::saturate32(int64_t{area.y} + area.height)};
  const gfx::Rect r = wanted.intersected(s->bounds());
  if (r.isEmpty()) return false;
  out.resize(static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()));
  uint32_t *to = out.data();
  // Rows go out from the highest y down: for y0 = 10 and y1 = 13 the order is 12, 11, 10.
  for (int32_t y = r.y1 - 1; y >= r.y0; --y) {
    for (int32_t x = r.x0; x < r.x1; ++x) *to++ = s->rgbFromPixel(s->pixel(x, y));
  }
  if (copied) *copied = areaOf(r);
  return true;
}

bool save_png(const char *path) {
  Desktop *d = Desktop::existing();
  if (!d || !path) return false;
  std::lock_guard lock(d->screen.mutex());
  const gfx::Surface *s = d->screen.surface();
  return s && s->savePng(path);
}

void add_observer(Observer *observer) { Desktop::current().screen.addObserver(observer); }

void remove_observer(Observer *observer) {
  if (Desktop *d = Desktop::existing()) d->screen.removeObserver(observer);
}

DamageCollector::DamageCollector() { add_observer(this); }

DamageCollector::~DamageCollector() { remove_observer(this); }

// Hands over the gathered changes and leaves an empty set, so each is given out once.
DamageCollector::Changes DamageCollector::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(changes_, Changes{});
}

// Changes already waiting return true at once; false means the time ran out. Nothing is taken
// here, that is left to take().
bool DamageCollector::wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return !changes_.areas.empty() || changes_.pointerChanged || changes_.reset;
  });
}

void DamageCollector::damaged(const Area &area) {
  std::lock_guard lock(mutex_);
  std::vector<Area> &areas = changes_.areas;
  // A full list shrinks to one box around the old areas and the new one, which bounds memory when
  // nobody calls take().
  if (areas.size() >= kMaxAreas) {
    Area box = area;
    for (const Area &a : areas) {
      // The far edges are worked out before x and y move: (0, 0, 10, 10) and (20, 5, 10, 10) give
      // (0, 0, 30, 15).
      const int32_t x1 = std::max(box.x + box.width, a.x + a.width);
      const int32_t y1 = std::max(box.y + box.height, a.y + a.height);
      box.x = std::min(box.x, a.x);
      box.y = std::min(box.y, a.y);
      box.width = x1 - box.x;
      box.height = y1 - box.y;
    }
    areas.assign(1, box);
  } else if (areas.empty() || !(areas.back() == area)) {
    areas.push_back(area);
  }
  changed_.notify_all();
}

void DamageCollector::pointer_changed() {
  std::lock_guard lock(mutex_);
  changes_.pointerChanged = true;
  changed_.notify_all();
}

void DamageCollector::reset() {
  std::lock_guard lock(mutex_);
  // Areas gathered so far belong to the old framebuffer.
  changes_.areas.clear();
  changes_.reset = true;
  changed_.notify_all();
}

}  // namespace screen

}  // namespace qn
