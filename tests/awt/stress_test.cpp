// Many Java threads at once against a live desktop while device input
// arrives: each thread asks marshalled questions, makes, draws on, repaints
// and removes canvases of its own, and the main thread clicks a canvas of
// its own meanwhile. Every question is answered, every click arrives once,
// no callback ends in an exception, nothing deadlocks (a watchdog ends the
// test with a message instead of hanging), and the ThreadSanitizer build
// reports nothing.
//
// KOVAW_STRESS_THREADS (8) and KOVAW_STRESS_ROUNDS (20) size the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "awt_support.hpp"
#include "kovai/vm.hpp"

namespace awt_test {
namespace {

int fromEnvironment(const char *name, int fallback, int low, int high) {
  const char *v = std::getenv(name);
  const int n = v != nullptr ? std::atoi(v) : fallback;
  return n < low ? low : n > high ? high : n;
}

// Ends the process with a message when the body has not finished in time.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(m_);
          if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "stress test: no progress within %lld s: deadlock or lost request\n",
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

TEST(Stress, ManyJavaThreadsAndDeviceInputTogether) {
  ASSERT_TRUE(up());
  awt::Desktop desktop;
  ASSERT_TRUE(desktop.show());
  const int threads = fromEnvironment("KOVAW_STRESS_THREADS", 8, 1, 32);
  const int rounds = fromEnvironment("KOVAW_STRESS_ROUNDS", 20, 1, 100000);
  const awt::Size screen = awt::Toolkit::screen_size();

  // The main thread's canvas, clicked while the others churn.
  std::atomic<int> downs{0};
  awt::Canvas target;
  target.reshape({8, 8, 60, 40});
  target.on_mouse_down([&](awt::Event &) {
    downs.fetch_add(1, std::memory_order_relaxed);
    return true;
  });
  desktop.add(target);
  settle();

  // An exception left by a callback is described on stderr by the callback
  // thread: none may be.
  ::testing::internal::CaptureStderr();
  Watchdog watchdog(std::chrono::seconds(240));
  std::atomic<int> answered{0}, wrongAnswers{0}, made{0}, errors{0};
  std::vector<vm::Thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.push_back(vm::Thread::start("stress-" + std::to_string(t), [&, t] {
      for (int r = 0; r < rounds; ++r) {
        if (awt::Toolkit::screen_size() == screen)
          answered.fetch_add(1, std::memory_order_relaxed);
        else
          wrongAnswers.fetch_add(1, std::memory_order_relaxed);
        awt::Canvas c;
        c.reshape({100 + (t % 8) * 110, 100 + (t / 8) * 90 + (r % 3) * 10, 100, 80});
        c.on_paint([](awt::Graphics &g) {
          g.set_color(awt::Color::blue);
          g.fill_rect({0, 0, 50, 40});
        });
        desktop.add(c);
        made.fetch_add(1, std::memory_order_relaxed);
        if (awt::Graphics g = c.graphics()) {
          g.set_color(awt::Color::red);
          g.fill_rect({r % 50, 10, 20, 20});
          g.draw_line(0, 0, 99, 79);
        } else {
          errors.fetch_add(1, std::memory_order_relaxed);
        }
        c.repaint();
        desktop.remove(c);
        (void)awt::take_error();
      }
    }));
  }
  // Device input meanwhile: clicks on the main thread's canvas, counted.
  const int clicks = threads * rounds / 4 + 1;
  for (int k = 0; k < clicks; ++k) {
    moveTo(target, 10 + k % 40, 10 + k % 20);
    click();
    pause();  // no double clicks: each is a click of its own
  }
  for (const vm::Thread &w : workers) ASSERT_TRUE(w.wait_until_finished(std::chrono::seconds(200)));
  settle();
  const std::string described = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(described.find("Exception in thread"), std::string::npos) << described;
  EXPECT_EQ(answered.load(), threads * rounds);
  EXPECT_EQ(wrongAnswers.load(), 0);
  EXPECT_EQ(made.load(), threads * rounds);
  EXPECT_EQ(errors.load(), 0);
  EXPECT_EQ(downs.load(), clicks) << "clicks lost or delivered twice";
  RecordProperty("threads", threads);
  RecordProperty("operations", threads * rounds * 6);
  RecordProperty("clicks", clicks);
  desktop.remove(target);
  settle();
}

}  // namespace
}  // namespace awt_test
