// The classic event path as a program sees it: postEvent hands an event to
// handleEvent, which calls the handler of its kind; an event no handler
// takes climbs to the parent in the parent's coordinates, and a key event
// finally goes back to the peer, so that what a handler does to a key is
// what the component's control gets. Then the same path with device input
// on windows of the desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>

#include "awt_support.hpp"
#include "java/awt/EventIds.hpp"
#include "kovai/vm.hpp"
#include "kovaw_test/subclass.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"
#include "velk/awt_event.h"

namespace awt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace ev = java::awt::event;

// The event is made by hand with time 0, no modifiers and a null arg, so a test can start the Java
// path at a chosen component and point without any device input or window.
HObject *newEvent(const awt::Component &target, int32_t id, int32_t x, int32_t y, int32_t key = 0) {
  return vm::construct(ev::kEventClass, ev::kEventConstructor, target.handle(), vm::JLong{0}, id, x, y, key,
                       0, static_cast<HObject *>(nullptr));
}

// The Java method is called directly and its answer comes back: true when some handler on the way
// took the event. The tests read the log right after it without settle(), so they rely on the
// handlers having run before it returns.
bool post(const awt::Component &c, HObject *e) {
  return vm::call(c.handle(), "postEvent", "(Ljava/awt/Event;)Z", e).as_bool();
}

// Logs "<name>: <handler>" from every per-kind handler, taking the event
// when `taken`.
void logHandlers(awt::Component &c, const std::string &name, bool taken) {
  // h makes one handler per name. The inner lambda copies name and taken because the handlers are
  // called long after logHandlers has returned; handler may stay a bare pointer since string
  // literals live for the whole program.
  auto h = [name, taken](const char *handler) {
    return [name, taken, handler](awt::Event &e) {
      log().add(name + ": " + handler + " " + std::to_string(e.x()) + "," + std::to_string(e.y()));
      return taken;
    };
  };
  c.on_mouse_down(h("mouseDown"));
  c.on_mouse_up(h("mouseUp"));
  c.on_mouse_move(h("mouseMove"));
  c.on_mouse_drag(h("mouseDrag"));
  c.on_mouse_enter(h("mouseEnter"));
  c.on_mouse_exit(h("mouseExit"));
  c.on_key_down(h("keyDown"));
  c.on_key_up(h("keyUp"));
  c.on_got_focus(h("gotFocus"));
  c.on_lost_focus(h("lostFocus"));
  c.on_action(h("action"));
}

class EventPathTest : public ::testing::Test {
 protected:
  // The log is shared by all tests of the program, so it is emptied first; a line left from an
  // earlier test would break the exact ElementsAre comparisons.
  void SetUp() override {
    ASSERT_TRUE(up());
    log().clear();
  }
};

TEST_F(EventPathTest, EachKindOfEventReachesItsHandler) {
  // Thirteen ids lead to eleven handlers: KEY_PRESS and KEY_ACTION both end in keyDown,
  // KEY_RELEASE and KEY_ACTION_RELEASE both in keyUp.
  const std::map<int32_t, std::string> expected{
      {ev::MOUSE_DOWN, "mouseDown"},     {ev::MOUSE_UP, "mouseUp"},       {ev::MOUSE_MOVE, "mouseMove"},
      {ev::MOUSE_DRAG, "mouseDrag"},     {ev::MOUSE_ENTER, "mouseEnter"}, {ev::MOUSE_EXIT, "mouseExit"},
      {ev::KEY_PRESS, "keyDown"},        {ev::KEY_ACTION, "keyDown"},     {ev::KEY_RELEASE, "keyUp"},
      {ev::KEY_ACTION_RELEASE, "keyUp"}, {ev::GOT_FOCUS, "gotFocus"},     {ev::LOST_FOCUS, "lostFocus"},
      {ev::ACTION_EVENT, "action"},
  };
  awt::Canvas c;
  logHandlers(c, "c", true);
  for (const auto &[id, handler] : expected) {
    // Clearing before each post lets the comparison below prove that exactly one handler ran, not
    // just that the right one was among them.
    log().clear();
    EXPECT_TRUE(post(c, newEvent(c, id, 3, 4)));
    EXPECT_THAT(log().lines(), ElementsAre("c: " + handler + " 3,4")) << id;
  }
  // An event without a handler of its own is taken by nobody.
  log().clear();
  // The canvas would take anything its handlers are called for, so false here means that none of
  // them was called.
  EXPECT_FALSE(post(c, newEvent(c, ev::WINDOW_DESTROY, 0, 0)));
  EXPECT_THAT(log().lines(), IsEmpty());
}

TEST_F(EventPathTest, AnEventNobodyTakesClimbsToTheParentsInTheirCoordinates) {
  awt::Panel outer, inner;
  awt::Canvas c;
  outer.add(inner);
  inner.add(c);
  // Each position is relative to its own parent. The point 5,6 in c becomes 5+30, 6+40 = 35,46 in
  // inner, then 35+10, 46+20 = 45,66 in outer. Only outer takes the event, so the true answer
  // comes from the last step of the climb.
  inner.move(10, 20);
  c.move(30, 40);
  logHandlers(c, "c", false);
  logHandlers(inner, "inner", false);
  logHandlers(outer, "outer", true);
  EXPECT_TRUE(post(c, newEvent(c, ev::MOUSE_DOWN, 5, 6)));
  EXPECT_THAT(log().lines(),
              ElementsAre("c: mouseDown 5,6", "inner: mouseDown 35,46", "outer: mouseDown 45,66"));
}

TEST_F(EventPathTest, AnEventTakenOnTheWayGoesNoFurther) {
  awt::Panel outer;
  awt::Canvas c;
  outer.add(c);
  logHandlers(c, "c", true);
  logHandlers(outer, "outer", true);
  // Both components would take the key, so the answer is true either way; the log's single line is
  // what shows that outer was not asked.
  EXPECT_TRUE(post(c, newEvent(c, ev::KEY_PRESS, 0, 0, 'a')));
  EXPECT_THAT(log().lines(), ElementsAre("c: keyDown 0,0"));
}

TEST_F(EventPathTest, HandleEventSeesEveryEventFirstAndMayTakeIt) {
  awt::Canvas c;
  logHandlers(c, "c", false);
  // The answer of this handler decides whether the per-kind handler runs. MOUSE_DOWN gets false
  // and goes on to mouseDown, which declines it too, so post answers false; MOUSE_UP gets true and
  // no mouseUp line follows.
  c.on_event([](awt::Event &e) {
    log().add("c: handleEvent " + std::string(awt::name_of(e.id())));
    return e.id() == awt::EventId::MouseUp;
  });
  EXPECT_FALSE(post(c, newEvent(c, ev::MOUSE_DOWN, 1, 1)));
  EXPECT_TRUE(post(c, newEvent(c, ev::MOUSE_UP, 1, 1)));
  EXPECT_THAT(log().lines(),
              ElementsAre("c: handleEvent MOUSE_DOWN", "c: mouseDown 1,1", "c: handleEvent MOUSE_UP"));
}

TEST_F(EventPathTest, DeliverEventFindsTheVisibleChildUnderThePoint) {
  awt::Panel panel;
  awt::Canvas hidden, shown;
  panel.add(hidden);
  panel.add(shown);
  panel.reshape({0, 0, 200, 200});
  // Both children fill the same rectangle, so the point alone cannot choose between them and the
  // hidden one has to be passed over for its visibility.
  hidden.reshape({30, 40, 50, 50});
  shown.reshape({30, 40, 50, 50});
  hidden.hide();
  logHandlers(hidden, "hidden", true);
  logHandlers(shown, "shown", true);
  logHandlers(panel, "panel", true);
  // deliverEvent returns nothing, so the log is the only witness. The point 35,45 lies in the
  // children's rectangle and arrives as 35-30, 45-40 = 5,5; 150,150 lies outside it and stays with
  // the panel unchanged.
  vm::call(panel.handle(), "deliverEvent", "(Ljava/awt/Event;)V", newEvent(panel, ev::MOUSE_DOWN, 35, 45));
  vm::call(panel.handle(), "deliverEvent", "(Ljava/awt/Event;)V", newEvent(panel, ev::MOUSE_DOWN, 150, 150));
  EXPECT_THAT(log().lines(), ElementsAre("shown: mouseDown 5,5", "panel: mouseDown 150,150"));
}

TEST_F(EventPathTest, EventsOfTheShortConstructorsTranslateAndAnswerTheirModifiers) {
  awt::Canvas c;
  // This constructor takes the time, id, x, y, key and modifiers, with no arg. After the
  // translation by 10,-2 the point 5,6 must read 15,4, while the time stays 42.
  HObject *e = vm::construct(ev::kEventClass, "(Ljava/lang/Object;JIIIII)V", c.handle(), vm::JLong{42},
                             ev::MOUSE_DOWN, 5, 6, 0, ev::SHIFT_MASK | ev::META_MASK);
  ASSERT_NE(e, nullptr);
  vm::call(e, "translate", "(II)V", 10, -2);
  awt::Event view(e);
  EXPECT_EQ(view.x(), 15);
  EXPECT_EQ(view.y(), 4);
  EXPECT_EQ(view.when(), 42);
  EXPECT_TRUE(vm::call(e, "shiftDown", "()Z").as_bool());
  EXPECT_FALSE(vm::call(e, "controlDown", "()Z").as_bool());
  EXPECT_TRUE(vm::call(e, "metaDown", "()Z").as_bool());

  HObject *label = vm::make_string("OK");
  HObject *action = vm::construct(ev::kEventClass, "(Ljava/lang/Object;ILjava/lang/Object;)V", c.handle(),
                                  ev::ACTION_EVENT, label);
  EXPECT_EQ(awt::Event(action).id(), awt::EventId::Action);
  // This compares references: the event must hold the very string object it was given, not an
  // equal one.
  EXPECT_EQ(vm::get_ref(action, "arg"), label);
  EXPECT_EQ(awt::Event(action).target(), c.handle());
}

// ---- with device input ---------------------------------------------------------------

HWND windowOf(const awt::Component &c) {
  // The window is reached through the Java peer's pData field, so the component must already have
  // a peer; the tests call this only after the component is on the shown desktop and settle() has
  // returned.
  HObject *peer = vm::get_ref(c.handle(), "peer");
  const auto *record = static_cast<const ComponentData *>(vm::get_ptr(peer, "pData"));
  return record != nullptr ? record->hwnd : NULLHANDLE;
}

// What a control would get: the key messages the native side hands to a
// canvas window after Java gave the key back, logged as "control: <char>".
void watchAsControl(const awt::Component &c) {
  const HWND hwnd = windowOf(c);
  ASSERT_NE(hwnd, NULLHANDLE);
  // The new procedure only listens: every message, logged or not, goes on to the previous one, so
  // the canvas behaves as it did before.
  kovaw_test::subclassWith(hwnd, [](PFNWP previous, HWND w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Presses and releases arrive as the same message, so the KC_KEYUP flag is checked to log each
    // key once. The character is the low byte of mp2.
    if (msg == WM_AWTCHAR && (SHORT1FROMMP(mp1) & KC_KEYUP) == 0)
      log().add(std::string("control: ") + static_cast<char>(SHORT1FROMMP(mp2) & 0xFF));
    return previous(w, msg, mp1, mp2);
  });
}

class InputTest : public EventPathTest {
 protected:
  void SetUp() override {
    EventPathTest::SetUp();
    // One desktop is shown on first use and kept for all tests of this fixture; it is never
    // deleted. The check inside is an EXPECT because an ASSERT cannot be used in a lambda that
    // returns a value.
    static awt::Desktop *shown = [] {
      auto *d = new awt::Desktop;
      EXPECT_TRUE(d->show());
      return d;
    }();
    desktop = shown;
    // The pointer is parked in the corner, away from where the tests put their components, so that
    // moving onto one causes a fresh MOUSE_ENTER. The log is cleared only after settle(), when
    // late events of this move have been logged.
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  void TearDown() override {
    for (const awt::Component &c : added_) desktop->remove(c);
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  // A component on the desktop at r (screen coordinates from the top left).
  template <class C>
  C &place(C &c, awt::Rect r) {
    // The bounds are set before the component joins the desktop, so it first appears at its final
    // place.
    c.reshape(r);
    desktop->add(c);
    added_.push_back(c);
    return c;
  }
  awt::Canvas &canvas(awt::Rect r) { return place(canvases_.emplace_back(), r); }

  awt::Desktop *desktop = nullptr;
  // A deque keeps references to its elements valid when more are added at the end; a test holding
  // two canvases from canvas() depends on that.
  std::deque<awt::Canvas> canvases_;
  // Copies as plain components, so TearDown can still remove a panel that was a local variable of
  // the test body.
  std::vector<awt::Component> added_;
};

TEST_F(InputTest, ClicksReportTheirPointTheirCountAndTheButton) {
  awt::Canvas &c = canvas({100, 100, 200, 120});
  c.on_mouse_down(logging("c"));
  settle();
  moveTo(c, 10, 20);
  click();
  click();  // within the double-click time
  // The pause outlasts the double-click time, so the count starts again: the four clicks report 1,
  // 2, 1 and 1.
  pause();
  click();
  pause();
  click(2);  // the right button shows as Meta
  settle();
  EXPECT_THAT(
      log().matching("c: MOUSE_DOWN"),
      ElementsAre("c: MOUSE_DOWN x=10 y=20 clicks=1 mods=0", "c: MOUSE_DOWN x=10 y=20 clicks=2 mods=0",
                  "c: MOUSE_DOWN x=10 y=20 clicks=1 mods=0", "c: MOUSE_DOWN x=10 y=20 clicks=1 mods=4"));
}

TEST_F(InputTest, EnteringMovingDraggingAndLeavingAreReportedInOrder) {
  awt::Canvas &c = canvas({100, 100, 200, 120});
  c.on_event(logging("c"));
  settle();
  moveTo(c, 10, 10);
  press();
  moveTo(c, 50, 60);
  release();
  // The canvas is 200 wide, so x=250 is outside. The move that leaves is still reported to the
  // canvas, in its own coordinates, before the MOUSE_EXIT with the same point.
  moveTo(c, 250, 10);  // out of the canvas
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("c: MOUSE_ENTER x=10 y=10", "c: MOUSE_MOVE x=10 y=10 mods=0",
                                         "c: GOT_FOCUS", "c: MOUSE_DOWN x=10 y=10 clicks=1 mods=0",
                                         "c: MOUSE_DRAG x=50 y=60 mods=0", "c: MOUSE_UP x=50 y=60 mods=0",
                                         "c: MOUSE_MOVE x=250 y=10 mods=0", "c: MOUSE_EXIT x=250 y=10"));
}

TEST_F(InputTest, InputNotTakenByACanvasReachesItsPanelInThePanelsCoordinates) {
  awt::Panel panel;
  panel.set_layout(awt::FlowLayout{});
  place(panel, {50, 60, 300, 200});
  awt::Canvas c;
  panel.add(c);
  // The canvas is placed after it was added, at 20,30 in the panel, so its point 10,15 is 30,45
  // there. The panel's own place on the desktop does not enter the sum.
  c.reshape({20, 30, 100, 80});
  c.on_mouse_down(logging("c"));
  panel.on_mouse_down(logging("panel", true));
  settle();
  moveTo(c, 10, 15);
  click();
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("c: MOUSE_DOWN x=10 y=15 clicks=1 mods=0",
                                         "panel: MOUSE_DOWN x=30 y=45 clicks=1 mods=0"));
}

TEST_F(InputTest, FocusFollowsTheClicks) {
  awt::Canvas &a = canvas({100, 100, 100, 100});
  awt::Canvas &b = canvas({300, 100, 100, 100});
  a.on_got_focus(logging("a"));
  a.on_lost_focus(logging("a"));
  b.on_got_focus(logging("b"));
  settle();
  moveTo(a, 50, 50);
  click();
  moveTo(b, 50, 50);
  click();
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("a: GOT_FOCUS", "a: LOST_FOCUS", "b: GOT_FOCUS"));
}

TEST_F(InputTest, WhatAKeyHandlerDoesToAKeyIsWhatTheControlGets) {
  awt::Canvas &c = canvas({100, 100, 200, 120});
  // describe() is logged before the key is changed, so the log shows 97 for 'a' although the
  // control gets 'X'. A changed key is not equal to 'b', so it is passed on.
  c.on_key_down([](awt::Event &e) {
    log().add("c: " + e.describe());
    if (e.key() == 'a') e.set_key('X');  // changed, and passed on
    return e.key() == 'b';               // taken: the control never sees it
  });
  settle();
  // The canvas needs its window by now, hence the settle() just before.
  watchAsControl(c);
  moveTo(c, 10, 10);
  click();  // the focus
  settle();
  log().clear();
  type("abc");
  settle();
  EXPECT_THAT(log().lines(), ElementsAre("c: KEY_PRESS key=97 ('a') mods=0", "control: X",
                                         "c: KEY_PRESS key=98 ('b') mods=0",
                                         "c: KEY_PRESS key=99 ('c') mods=0", "control: c"));
}

TEST_F(InputTest, ActionKeysReportTheirJavaCodes) {
  awt::Canvas &c = canvas({100, 100, 200, 120});
  c.on_key_down(logging("c", true));
  c.on_key_up(logging("c", true));
  settle();
  moveTo(c, 10, 10);
  click();
  settle();
  log().clear();
  // Home is 1000 in java.awt.Event, and the function keys count up from F1 = 1008, so F12 is
  // 1008+11 = 1019. Each call here sends the press and the release.
  qn::input::press_key(qn::input::kScanHome, 0, VK_HOME);
  qn::input::press_function_key(12);
  settle();
  EXPECT_THAT(log().lines(),
              ElementsAre("c: KEY_ACTION key=1000 mods=0", "c: KEY_ACTION_RELEASE key=1000 mods=0",
                          "c: KEY_ACTION key=1019 mods=0", "c: KEY_ACTION_RELEASE key=1019 mods=0"));
}

}  // namespace
}  // namespace awt_test
