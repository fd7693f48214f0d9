// A peer disposed on one thread while another thread's natives still use
// it: each case's operation runs in a loop on a Java thread of its own
// while the main thread removes the component (its peer disposed, its
// record freed by the window's destruction), and goes on after. The record
// is never read after it is freed (the AddressSanitizer build would stop
// the test), every call ends, and a call on the disposed peer either does
// nothing or reports NullPointerException, as the peer's requests do for a
// peer without a record. Device input and repaints racing the dispose ask
// the server's procedures and the callback thread to use the record too.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "controls_fixture.hpp"
#include "kovai/vm.hpp"

namespace awt_test {
namespace {

struct Race {
  const char *name;
  std::function<std::unique_ptr<awt::Component>()> make;
  // One use of the component by the racing thread; i counts the uses.
  std::function<void(awt::Component &c, int i)> use;
};
void PrintTo(const Race &r, std::ostream *os) { *os << r.name; }

template <class C>
C &as(awt::Component &c) {
  return static_cast<C &>(c);
}

const Race kRaces[] = {
    {"LabelSetText", [] { return std::make_unique<awt::Label>("label"); },
     [](awt::Component &c, int i) { as<awt::Label>(c).set_text("text " + std::to_string(i)); }},
    {"ButtonSetLabel", [] { return std::make_unique<awt::Button>("button"); },
     [](awt::Component &c, int i) { as<awt::Button>(c).set_label(i % 2 ? "odd" : "even"); }},
    {"TextFieldSetAndGetText", [] { return std::make_unique<awt::TextField>("field"); },
     [](awt::Component &c, int i) {
       auto &f = as<awt::TextField>(c);
       f.set_text(std::to_string(i));
       (void)f.text();
       f.select(0, 1);
     }},
    {"TextAreaAppendAndGetText", [] { return std::make_unique<awt::TextArea>("area"); },
     [](awt::Component &c, int i) {
       auto &a = as<awt::TextArea>(c);
       a.append(std::to_string(i) + "\n");
       (void)a.text();
     }},
    {"ListAddSelectRemove", [] { return std::make_unique<awt::List>(); },
     [](awt::Component &c, int i) {
       auto &l = as<awt::List>(c);
       l.add("item " + std::to_string(i));
       l.select(0);
       (void)l.selected(0);
       if (i % 4 == 3) l.remove(0, 0);
     }},
    {"ChoiceAddSelect", [] { return std::make_unique<awt::Choice>(); },
     [](awt::Component &c, int i) {
       auto &ch = as<awt::Choice>(c);
       ch.add("item " + std::to_string(i));
       ch.select(0);
     }},
    {"ScrollbarSetValues", [] { return std::make_unique<awt::Scrollbar>(); },
     [](awt::Component &c, int i) { as<awt::Scrollbar>(c).set_values(i % 90, 10, 0, 100); }},
    {"CanvasDrawnOnAndRepainted",
     [] {
       auto c = std::make_unique<awt::Canvas>();
       c->on_paint([](awt::Graphics &g) { g.fill_rect({0, 0, 20, 20}); });
       return c;
     },
     [](awt::Component &c, int i) {
       if (awt::Graphics g = c.graphics()) {
         g.draw_line(0, 0, i % 50, 30);
         g.draw_string("race", 2, 20);
       }
       c.repaint();
     }},
    {"ComponentReshapedShownAndColoured", [] { return std::make_unique<awt::Button>("moved"); },
     [](awt::Component &c, int i) {
       c.reshape({20 + i % 30, 20, 80, 30});
       c.set_background(i % 2 ? awt::Color::yellow : awt::Color::white);
       c.show();
       c.request_focus();
     }},
};

class StaleRecord : public ControlsTest, public ::testing::WithParamInterface<Race> {};

TEST_P(StaleRecord, ADisposeRacingAnotherThreadsCallsNeverUsesTheFreedRecord) {
  const Race &race = GetParam();
  constexpr int kRounds = 12;
  constexpr int kUsesAround = 6;  // uses before the dispose, and after it
  int ended = 0, reported = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<awt::Component> c = race.make();
    place(*c, {20, 20, 120, 60});
    std::atomic<int> uses{0};
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, npe{0};
    std::string wrongText;
    vm::Thread user = vm::Thread::start("racer", [&] {
      for (int i = 0; !stop.load(); ++i) {
        race.use(*c, i);
        if (std::optional<awt::Error> e = awt::take_error()) {
          if (e->class_name == "java/lang/NullPointerException") {
            npe.fetch_add(1);
          } else if (wrong.fetch_add(1) == 0) {
            wrongText = e->text();
          }
        }
        uses.fetch_add(1);
        uses.notify_all();
      }
    });
    auto waitForUses = [&](int n) {
      for (int seen = uses.load(); seen < n; seen = uses.load()) uses.wait(seen);
    };
    waitForUses(kUsesAround);
    // The pointer on the component meanwhile: the server's procedures see
    // input for a window that is going.
    moveTo(*c, 10, 10);
    click();
    pause();
    panel_.remove(*c);
    const int atDispose = uses.load();
    waitForUses(atDispose + kUsesAround);
    stop.store(true);
    ASSERT_TRUE(user.wait_until_finished(std::chrono::seconds(60))) << "a call on the disposed peer hung";
    settle();
    EXPECT_EQ(wrong.load(), 0) << wrongText;
    EXPECT_FALSE(c->has_peer());
    ++ended;
    reported += npe.load() > 0 ? 1 : 0;
  }
  EXPECT_EQ(ended, kRounds);
  RecordProperty("rounds_with_null_pointer_reported", reported);
}

INSTANTIATE_TEST_SUITE_P(Races, StaleRecord, ::testing::ValuesIn(kRaces),
                         [](const ::testing::TestParamInfo<Race> &test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace awt_test
