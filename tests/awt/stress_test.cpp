// Many Java threads at once against a live desktop while device input
// arrives. Each Java thread asks marshalled questions, makes canvases and
// controls of its own, draws on them, posts events to them, to the shared
// components and through the desktop's deliverEvent, then removes them;
// the main thread meanwhile clicks and types on a shared canvas, button and
// text field. Every question is answered, every event sent (by a Java
// thread or by the device) is delivered exactly once to the handler that
// counts it, no callback ends in an exception, nothing deadlocks (a
// watchdog ends the test with what every thread was doing instead of
// hanging), and the ThreadSanitizer build reports nothing.
//
// KOVAW_STRESS_THREADS (8) and KOVAW_STRESS_ROUNDS (20) size the run.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "awt_support.hpp"
#include "java/awt/EventIds.hpp"
#include "kovai/vm.hpp"

namespace awt_test {
namespace {

namespace ev = java::awt::event;

int fromEnvironment(const char *name, int fallback, int low, int high) {
  const char *v = std::getenv(name);
  const int n = v != nullptr ? std::atoi(v) : fallback;
  return n < low ? low : n > high ? high : n;
}

// What each thread is doing, for the watchdog's report: one slot per Java
// thread and one for the main thread (the device input).
class Progress {
 public:
  explicit Progress(int threads) : doing_(static_cast<size_t>(threads) + 1), rounds_(doing_.size()) {
    for (auto &d : doing_) d.store("starting", std::memory_order_relaxed);
  }
  void set(int slot, const char *what) { doing_[static_cast<size_t>(slot)].store(what); }
  void round(int slot, int r) { rounds_[static_cast<size_t>(slot)].store(r); }
  int mainSlot() const { return static_cast<int>(doing_.size()) - 1; }
  void print(FILE *out) const {
    for (size_t k = 0; k < doing_.size(); ++k)
      std::fprintf(out, "  %-12s round %d: %s\n",
                   k + 1 == doing_.size() ? "main" : ("stress-" + std::to_string(k)).c_str(),
                   rounds_[k].load(), doing_[k].load());
  }

 private:
  std::vector<std::atomic<const char *>> doing_;
  std::vector<std::atomic<int>> rounds_;
};

// Ends the process with what every thread was doing, and every thread's
// stack where a debugger is at hand, when the body has not finished in
// time. It writes to the standard error the process had when it was made,
// which a capture of the test's standard error does not take.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::function<void(FILE *)> report)
      : out_(fdopen(dup(STDERR_FILENO), "w")), report_(std::move(report)), thread_([this, limit] {
          std::unique_lock lock(m_);
          if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
          FILE *out = out_ != nullptr ? out_ : stderr;
          std::fprintf(out, "stress test: no progress within %lld s: deadlock or lost request; threads:\n",
                       static_cast<long long>(limit.count()));
          report_(out);
          std::fflush(out);
          const std::string stacks = "gdb -q -batch -p " + std::to_string(getpid()) +
                                     " -ex 'thread apply all bt' >&" + std::to_string(fileno(out)) +
                                     " 2>&1 </dev/null";
          if (std::system("command -v gdb >/dev/null 2>&1") == 0) (void)std::system(stacks.c_str());
          std::abort();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
    if (out_ != nullptr) std::fclose(out_);
  }

 private:
  FILE *out_;
  std::function<void(FILE *)> report_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// The kinds of event the test sends and counts.
constexpr std::array kKinds{ev::MOUSE_DOWN, ev::MOUSE_UP, ev::KEY_PRESS, ev::KEY_RELEASE, ev::ACTION_EVENT};
constexpr size_t kindIndex(int32_t id) {
  for (size_t k = 0; k < kKinds.size(); ++k)
    if (kKinds[k] == id) return k;
  return kKinds.size();
}
constexpr const char *kindName(size_t k) {
  constexpr std::array names{"MOUSE_DOWN", "MOUSE_UP", "KEY_PRESS", "KEY_RELEASE", "ACTION_EVENT"};
  return names[k];
}
using Tally = std::array<std::atomic<int>, kKinds.size()>;

// An event a Java thread posts carries its identity in `when`: a tag no
// device event's time reaches, whether its counter is the parent (for
// controls without handlers of their own), the sending thread and a
// sequence number of that thread.
constexpr int64_t kPostedTag = int64_t{1} << 62;
constexpr int64_t kAtParent = int64_t{1} << 61;
constexpr int kPostsPerRound = 6;

struct Posted {
  bool posted = false;
  bool atParent = false;
  int thread = 0;
  int sequence = 0;
};
Posted identify(int64_t when) {
  if ((when & kPostedTag) == 0) return {};
  return {true, (when & kAtParent) != 0, static_cast<int>((when >> 32) & 0xFFFF),
          static_cast<int>(when & 0xFFFFFFFF)};
}

// What was sent and what arrived: every posted event's deliveries by
// thread and sequence, and tallies by kind for the posted events and for
// each component the device aims at.
class Ledger {
 public:
  Ledger(int threads, int rounds) {
    for (int t = 0; t < threads; ++t)
      deliveries_.push_back(
          std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(rounds) * kPostsPerRound));
  }
  int64_t stamp(int thread, int sequence, bool atParent) const {
    return kPostedTag | (atParent ? kAtParent : 0) | int64_t{thread} << 32 | sequence;
  }
  void sent(int32_t id) { postedSent[kindIndex(id)].fetch_add(1); }
  // Counts a posted event at a counter; false for device events.
  bool countPosted(awt::Event &e, bool atParent) {
    const Posted p = identify(e.when());
    if (!p.posted) return false;
    if (p.atParent == atParent) {
      deliveries_[static_cast<size_t>(p.thread)][static_cast<size_t>(p.sequence)].fetch_add(1);
      if (const size_t k = kindIndex(e.raw_id()); k < kKinds.size()) postedDelivered[k].fetch_add(1);
    }
    return true;
  }
  // Posted events delivered other than once, described (empty when none).
  std::string misdelivered(int threads, int sequences) const {
    std::string what;
    int shown = 0;
    for (int t = 0; t < threads; ++t)
      for (int s = 0; s < sequences; ++s)
        if (const int n = deliveries_[static_cast<size_t>(t)][static_cast<size_t>(s)].load();
            n != 1 && shown++ < 10)
          what += "stress-" + std::to_string(t) + " #" + std::to_string(s) + " delivered " +
                  std::to_string(n) + " times\n";
    return what;
  }

  Tally postedSent{}, postedDelivered{};

 private:
  std::vector<std::unique_ptr<std::atomic<uint8_t>[]>> deliveries_;
};

// The device's events on one component: sent as input, counted as delivered.
struct DeviceCounts {
  Tally sent{}, delivered{};
  void expect(int32_t id, int n = 1) { sent[kindIndex(id)].fetch_add(n); }
  void count(awt::Event &e) {
    if (const size_t k = kindIndex(e.raw_id()); k < kKinds.size()) delivered[k].fetch_add(1);
  }
};

bool post(const awt::Component &c, HObject *e) {
  return vm::call(c.handle(), "postEvent", "(Ljava/awt/Event;)Z", e).as_bool();
}

// A control of one of the kinds in turn, each a peer of its own.
awt::Component makeControl(int kind, int round) {
  switch (kind % 6) {
    case 0:
      return awt::Button("b" + std::to_string(round));
    case 1:
      return awt::Checkbox("c", round % 2 == 0);
    case 2:
      return awt::Label("l" + std::to_string(round));
    case 3: {
      awt::List list(3);
      for (int i = 0; i < 5; ++i) list.add("item " + std::to_string(i));
      list.select(round % 5);
      return list;
    }
    case 4:
      return awt::TextField("text " + std::to_string(round));
    default:
      return awt::Scrollbar(awt::Orientation::Horizontal, round % 50, 10, 0, 100);
  }
}
// Button, Checkbox and Label are the façade's and count their own events;
// the other controls' events climb to their panel, which counts them.
bool countsItsOwn(int kind) { return kind % 6 < 3; }

TEST(Stress, ManyJavaThreadsAndDeviceInputTogether) {
  ASSERT_TRUE(up());
  awt::Desktop desktop;
  ASSERT_TRUE(desktop.show());
  const int threads = fromEnvironment("KOVAW_STRESS_THREADS", 8, 1, 32);
  const int rounds = fromEnvironment("KOVAW_STRESS_ROUNDS", 20, 1, 100000);
  const awt::Size screen = awt::Toolkit::screen_size();
  Ledger ledger(threads, rounds);
  Progress progress(threads);

  // The shared components: device input and Java threads at once.
  DeviceCounts onTarget, onButton, onField;
  awt::Canvas target;
  target.reshape({8, 8, 60, 40});
  target.on_event([&](awt::Event &e) {
    if (ledger.countPosted(e, false)) return false;
    onTarget.count(e);
    return true;
  });
  desktop.add(target);
  awt::Button button("shared");
  button.reshape({80, 8, 80, 30});
  button.on_event([&](awt::Event &e) {
    if (ledger.countPosted(e, false)) return false;
    onButton.count(e);
    return e.id() == awt::EventId::Action;
  });
  desktop.add(button);
  awt::Panel fieldPanel;
  fieldPanel.reshape({180, 8, 140, 40});
  // No layout: the field stays where it is put.
  vm::call(fieldPanel.handle(), "setLayout", "(Ljava/awt/LayoutManager;)V", static_cast<HObject *>(nullptr));
  awt::TextField field;
  field.reshape({4, 4, 120, 30});
  fieldPanel.add(field);
  fieldPanel.on_event([&](awt::Event &e) {
    if (!ledger.countPosted(e, true) && e.target() == field.handle()) onField.count(e);
    return false;  // the keys go on to the field
  });
  desktop.add(fieldPanel);
  // The controls of the Java threads that have no handlers of their own
  // are placed in a panel that counts their events.
  awt::Panel board;
  vm::call(board.handle(), "setLayout", "(Ljava/awt/LayoutManager;)V", static_cast<HObject *>(nullptr));
  board.reshape({100, 500, 900, 250});
  board.on_event([&](awt::Event &e) {
    (void)ledger.countPosted(e, true);
    return false;
  });
  desktop.add(board);
  settle();

  Watchdog watchdog(std::chrono::seconds(240), [&](FILE *out) { progress.print(out); });
  // An exception left by a callback is described on stderr by the callback
  // thread: none may be.
  ::testing::internal::CaptureStderr();
  std::atomic<int> answered{0}, wrongAnswers{0}, made{0}, errors{0};
  std::vector<vm::Thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.push_back(vm::Thread::start("stress-" + std::to_string(t), [&, t] {
      int sequence = 0;
      // Posts an event of kind id to c (counted by c's handler, or by the
      // desktop's), marked as this thread's next one.
      auto send = [&](const awt::Component &to, int32_t id, bool atParent, int x = 1, int y = 1,
                      HObject *arg = nullptr) {
        HObject *e = vm::construct(ev::kEventClass, ev::kEventConstructor, to.handle(),
                                   vm::JLong{ledger.stamp(t, sequence++, atParent)}, id, x, y,
                                   id == ev::KEY_PRESS || id == ev::KEY_RELEASE ? 'a' + t % 26 : 0, 0, arg);
        ledger.sent(id);
        return e;
      };
      for (int r = 0; r < rounds; ++r) {
        progress.round(t, r);
        progress.set(t, "asking the screen size");
        if (awt::Toolkit::screen_size() == screen)
          answered.fetch_add(1, std::memory_order_relaxed);
        else
          wrongAnswers.fetch_add(1, std::memory_order_relaxed);

        progress.set(t, "making a canvas and a control");
        awt::Canvas c;
        c.reshape({100 + (t % 8) * 110, 100 + (t / 8) * 90 + (r % 3) * 10, 100, 80});
        c.on_paint([](awt::Graphics &g) {
          g.set_color(awt::Color::blue);
          g.fill_rect({0, 0, 50, 40});
        });
        c.on_event([&](awt::Event &e) { return !ledger.countPosted(e, false); });
        const int kind = t + r;
        awt::Component control = makeControl(kind, r);
        desktop.add(c);
        if (countsItsOwn(kind)) {
          control.reshape({100 + (t % 8) * 110, 500 + (t / 8) * 60, 100, 50});
          control.on_event([&](awt::Event &e) { return !ledger.countPosted(e, false); });
          desktop.add(control);
        } else {
          control.reshape({(t % 8) * 110, (t / 8) * 60, 100, 50});
          board.add(control);
        }
        made.fetch_add(1, std::memory_order_relaxed);

        progress.set(t, "drawing");
        if (awt::Graphics g = c.graphics()) {
          g.set_color(awt::Color::red);
          g.fill_rect({r % 50, 10, 20, 20});
          g.draw_line(0, 0, 99, 79);
        } else {
          errors.fetch_add(1, std::memory_order_relaxed);
        }
        c.repaint();

        progress.set(t, "posting events");
        post(c, send(c, r % 2 == 0 ? ev::MOUSE_DOWN : ev::KEY_PRESS, false, r % 90, 5));
        post(control, send(control, ev::MOUSE_UP, !countsItsOwn(kind)));
        post(target, send(target, ev::MOUSE_UP, false));
        post(button, send(button, ev::ACTION_EVENT, false, 1, 1, vm::make_string("posted")));
        post(field, send(field, ev::KEY_RELEASE, true));
        // Through the desktop to the shared canvas under the point.
        vm::call(desktop.handle(), "deliverEvent", "(Ljava/awt/Event;)V",
                 send(desktop, ev::MOUSE_DOWN, false, 8 + 10 + r % 40, 8 + 10));

        progress.set(t, "removing the canvas and the control");
        if (countsItsOwn(kind))
          desktop.remove(control);
        else
          board.remove(control);
        desktop.remove(c);
        (void)awt::take_error();
        progress.set(t, "done");
      }
    }));
  }

  // Device input meanwhile: clicks and keys on the shared canvas, clicks on
  // the button, a key typed into the text field, each counted as sent.
  const int main = progress.mainSlot();
  const int clicks = threads * rounds / 4 + 1;
  for (int k = 0; k < clicks; ++k) {
    progress.round(main, k);
    progress.set(main, "clicking the canvas");
    moveTo(target, 10 + k % 40, 10 + k % 20);
    click();
    onTarget.expect(ev::MOUSE_DOWN);
    onTarget.expect(ev::MOUSE_UP);
    pause();  // no double clicks: each is a click of its own
    progress.set(main, "typing on the canvas");
    type("x");
    onTarget.expect(ev::KEY_PRESS);
    onTarget.expect(ev::KEY_RELEASE);
    if (k % 4 == 0) {
      progress.set(main, "clicking the button");
      moveTo(button, 40, 15);
      click();
      onButton.expect(ev::ACTION_EVENT);
      pause();
      progress.set(main, "typing into the text field");
      moveTo(field, 20, 15);
      click();
      pause();
      type("y");
      onField.expect(ev::KEY_PRESS);
      onField.expect(ev::KEY_RELEASE);
    }
  }
  progress.set(main, "waiting for the Java threads");
  for (const vm::Thread &w : workers) ASSERT_TRUE(w.wait_until_finished(std::chrono::seconds(200)));
  progress.set(main, "settling");
  settle();
  const std::string described = ::testing::internal::GetCapturedStderr();
  std::fputs(described.c_str(), stderr);  // whatever else was written there stays visible

  EXPECT_EQ(described.find("Exception in thread"), std::string::npos) << described;
  EXPECT_EQ(answered.load(), threads * rounds);
  EXPECT_EQ(wrongAnswers.load(), 0);
  EXPECT_EQ(made.load(), threads * rounds);
  EXPECT_EQ(errors.load(), 0);
  EXPECT_EQ(ledger.misdelivered(threads, rounds * kPostsPerRound), "");
  int postedTotal = 0, deviceTotal = 0;
  for (size_t k = 0; k < kKinds.size(); ++k) {
    EXPECT_EQ(ledger.postedDelivered[k].load(), ledger.postedSent[k].load()) << "posted " << kindName(k);
    postedTotal += ledger.postedDelivered[k].load();
    for (const auto &[name, counts] : {std::pair<const char *, DeviceCounts *>{"canvas", &onTarget},
                                       {"button", &onButton},
                                       {"text field", &onField}}) {
      EXPECT_EQ(counts->delivered[k].load(), counts->sent[k].load())
          << "device " << kindName(k) << " on the " << name << ": lost or delivered twice";
      deviceTotal += counts->delivered[k].load();
    }
  }
  std::printf("stress: %d threads x %d rounds, %d posted events and %d device events each delivered once\n",
              threads, rounds, postedTotal, deviceTotal);
  RecordProperty("threads", threads);
  RecordProperty("operations", threads * rounds * (8 + kPostsPerRound));
  RecordProperty("posted_events", postedTotal);
  RecordProperty("device_events", deviceTotal);
  desktop.remove(board);
  desktop.remove(fieldPanel);
  desktop.remove(button);
  desktop.remove(target);
  settle();
}

}  // namespace
}  // namespace awt_test
