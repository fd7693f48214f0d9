// java.awt.MediaTracker: waits until images are loaded. It is the observer
// of the images it tracks; every change of theirs wakes its waiters, which
// look at the images' state again. An image counts as loaded when it is
// complete or has shown a whole frame (an animation), and as done when it
// is loaded, failed or aborted.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "java/awt/image/ImageModels.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt::image;

constexpr const char *kClass = "java/awt/MediaTracker";
constexpr int32_t kLoading = 1, kAborted = 2, kErrored = 4, kComplete = 8;

struct Entry {
  HObject *image;
  int32_t id, width, height;
};

struct Entries {
  std::mutex mu;
  std::map<HObject *, std::vector<Entry>> byTracker;
};
Entries &entries() {
  static auto *e = new Entries;
  return *e;
}

std::vector<Entry> entriesOf(HObject *tracker, bool all, int32_t id) {
  Entries &e = entries();
  std::lock_guard lock(e.mu);
  std::vector<Entry> out;
  for (const Entry &en : e.byTracker[tracker])
    if (all || en.id == id) out.push_back(en);
  return out;
}

HObject *repOf(const Entry &e) {
  return vm::call(e.image, "getImageRep", "(II)Lvelk/awt/image/ImageRepresentation;", e.width, e.height)
      .as_ref();
}

// MediaTracker status of one image; with load, production is started.
int32_t statusOf(HObject *tracker, const Entry &e, bool load) {
  HObject *rep = repOf(e);
  if (rep == nullptr) return kErrored;
  const int32_t info = load ? (vm::call(rep, "prepare", "(Ljava/awt/image/ImageObserver;)Z", tracker),
                               vm::get_int(rep, "availinfo"))
                            : vm::call(rep, "check", "(Ljava/awt/image/ImageObserver;)I", tracker).as_int();
  if (info & kError) return kErrored;
  if (info & kAbort) return kAborted;
  if (info & (kAllBits | kFrameBits)) return kComplete;
  return load || vm::get_bool(rep, "consuming") ? kLoading : 0;
}

int32_t statusOfAll(HObject *tracker, bool all, int32_t id, bool load) {
  int32_t s = 0;
  for (const Entry &e : entriesOf(tracker, all, id)) s |= statusOf(tracker, e, load);
  return s;
}

// Waits until every image asked for is done or the time is up (ms < 0: no
// limit); true when they all are.
bool waitFor(HObject *tracker, bool all, int32_t id, int64_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  vm::Synchronized lock(tracker);
  for (;;) {
    if ((statusOfAll(tracker, all, id, true) & kLoading) == 0) return true;
    if (ms < 0) {
      lock.wait();
    } else {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      lock.wait(left);
    }
  }
}

void add(vm::Call &c, int32_t w, int32_t h) {
  Entries &e = entries();
  std::lock_guard lock(e.mu);
  e.byTracker[c.self()].push_back(Entry{c.ref_arg(0), c.int_arg(1), w, h});
}

const vm::ClassRegistration mediaTrackerClass([] {
  return vm::ClassBuilder(kClass)
      .extends("java/awt/image/ImageObserver")
      .field("target", "Ljava/awt/Component;")
      .constructor("(Ljava/awt/Component;)V",
                   [](vm::Call &c) { vm::set_ref(c.self(), "target", c.ref_arg(0)); })
      .method("addImage", "(Ljava/awt/Image;I)V", [](vm::Call &c) { add(c, -1, -1); })
      .method("addImage", "(Ljava/awt/Image;III)V", [](vm::Call &c) { add(c, c.int_arg(2), c.int_arg(3)); })
      .method("checkAll", "()Z",
              [](vm::Call &c) {
                return statusOfAll(c.self(), true, 0, false) == kComplete ||
                       entriesOf(c.self(), true, 0).empty();
              })
      .method("checkAll", "(Z)Z",
              [](vm::Call &c) { return (statusOfAll(c.self(), true, 0, c.bool_arg(0)) & kLoading) == 0; })
      .method("checkID", "(I)Z",
              [](vm::Call &c) { return (statusOfAll(c.self(), false, c.int_arg(0), false) & kLoading) == 0; })
      .method("statusAll", "(Z)I", [](vm::Call &c) { return statusOfAll(c.self(), true, 0, c.bool_arg(0)); })
      .method("statusID", "(IZ)I",
              [](vm::Call &c) { return statusOfAll(c.self(), false, c.int_arg(0), c.bool_arg(1)); })
      .method("isErrorAny", "()Z",
              [](vm::Call &c) { return (statusOfAll(c.self(), true, 0, false) & kErrored) != 0; })
      .method("waitForAll", "()V", [](vm::Call &c) { waitFor(c.self(), true, 0, -1); })
      .method("waitForAll", "(J)Z", [](vm::Call &c) { return waitFor(c.self(), true, 0, c.long_arg(0)); })
      .method("waitForID", "(I)V", [](vm::Call &c) { waitFor(c.self(), false, c.int_arg(0), -1); })
      // Every change of a tracked image wakes the waiters.
      .method("imageUpdate", "(Ljava/awt/Image;IIIII)Z", [](vm::Call &c) {
        vm::Synchronized lock(c.self());
        lock.notify_all();
        return (c.int_arg(1) & (kAllBits | kFrameBits | kError | kAbort)) == 0;
      });
});

}  // namespace
