#include "session.hpp"

#include <algorithm>

#include "kovai/vm.hpp"
#include "qn/qn_test.h"

namespace demo {
namespace {

// Longer than any double-click time: the next click starts a new count.
constexpr uint32_t kPauseMs = 1500;
// Between the two clicks of a double click.
constexpr uint32_t kDoubleClickGapMs = 120;

void settle(std::vector<std::string> &notes) {
  if (!awt::Toolkit::sync()) notes.push_back("the system did not become idle in time");
}

// One input event at a time: the window system answers pointer queries
// with the latest position, so each must be taken before the next.
void idle() { (void)qn::test::wait_all_idle(); }

void moveTo(const awt::Component &c, int x, int y) {
  const awt::Point p = screenPoint(c, x, y);
  qn::input::mouse_move_from_top(p.x, p.y);
  idle();
}

void moveToScreen(awt::Point p) {
  qn::input::mouse_move_from_top(p.x, p.y);
  idle();
}

void press() {
  qn::input::button_down(1);
  idle();
}

void release() {
  qn::input::button_up(1);
  idle();
}

void clickAt(const awt::Component &c, int x, int y) {
  moveTo(c, x, y);
  press();
  release();
}

// Drags with button 1 from `from` by (dx, dy) on the screen, in steps.
// Each step waits until Java has handled what it caused: a resize handler
// reads the frame's size when it runs, so a step taken before it ran would
// show it a later size, and the log would depend on timing.
void dragScreen(awt::Point from, int dx, int dy, std::vector<std::string> &notes) {
  moveToScreen(from);
  press();
  constexpr int kSteps = 4;
  for (int k = 1; k <= kSteps; ++k) {
    moveToScreen({from.x + dx * k / kSteps, from.y + dy * k / kSteps});
    settle(notes);
  }
  release();
}

void moveAndResizeFrame(Scene &scene, std::vector<std::string> &notes) {
  awt::Frame &frame = *scene.frame;
  const awt::Insets in = frame.insets();
  // By the title bar: its middle, half way down the top inset. The move and
  // the resize stay within the screen.
  const awt::Rect before = frame.bounds();
  const awt::Size screen = awt::Toolkit::screen_size();
  const int roomX = std::max(0, screen.width - (before.x + before.width));
  const int roomY = std::max(0, screen.height - (before.y + before.height));
  const int kMoveX = std::min(40, roomX / 2), kMoveY = std::min(30, roomY / 2);
  dragScreen({before.x + before.width / 2, before.y + in.top / 2}, kMoveX, kMoveY, notes);
  settle(notes);
  if (frame.location().x != before.x + kMoveX || frame.location().y != before.y + kMoveY) {
    notes.push_back("the title bar did not move the frame; the program moved it");
    frame.move(before.x + kMoveX, before.y + kMoveY);
    settle(notes);
  }
  // By the lower right corner of the border.
  const awt::Rect moved = frame.bounds();
  const int kGrowX = std::min(60, roomX - kMoveX), kGrowY = std::min(40, roomY - kMoveY);
  dragScreen({moved.x + moved.width - 2, moved.y + moved.height - 2}, kGrowX, kGrowY, notes);
  settle(notes);
  if (frame.size().width != moved.width + kGrowX || frame.size().height != moved.height + kGrowY) {
    notes.push_back("the border did not resize the frame; the program resized it");
    frame.resize(moved.width + kGrowX, moved.height + kGrowY);
    frame.validate();
    settle(notes);
  }
}

// Shows the pages in turn, then presses, toggles and closes what the page of controls holds: two push
// buttons, two check boxes (one twice), a radio button, and the dialog,
// which opens modal over the frame and closes by its OK button.
void playControls(Scene &scene, std::vector<std::string> &notes) {
  // Every other page once, then the page of controls.
  for (size_t k = 1; k < scene.tabs.size(); ++k) {
    if (scene.controls != nullptr && k == scene.controlsTab) continue;
    clickAt(scene.tabs[k], 10, 8);
    qn::clock::advance(kPauseMs);
    settle(notes);
  }
  if (scene.controls == nullptr) return;
  clickAt(scene.tabs[scene.controlsTab], 10, 8);
  qn::clock::advance(kPauseMs);
  settle(notes);
  ControlsPage &page = *scene.controls;
  auto clickCentre = [&](const awt::Component &c) {
    const awt::Size s = c.size();
    clickAt(c, s.width / 2, s.height / 2);
    qn::clock::advance(kPauseMs);
    settle(notes);
  };
  auto clickBox = [&](const awt::Component &c) {
    clickAt(c, 8, c.size().height / 2);
    qn::clock::advance(kPauseMs);
    settle(notes);
  };
  clickCentre(page.buttons[0]);
  clickCentre(page.buttons[2]);
  // The space bar presses the button that has the focus.
  qn::input::type_text(" ");
  idle();
  settle(notes);
  clickBox(page.boxes[0]);
  clickBox(page.boxes[1]);
  clickBox(page.boxes[0]);
  clickBox(page.radios[2]);
  clickCentre(page.buttons.back());
  if (!page.dialog || !page.dialog->visible()) {
    notes.push_back("the dialog did not open");
    return;
  }
  if (!scene.dialogShot.empty() && !qn::test::save_screenshot(scene.dialogShot.c_str()))
    notes.push_back("cannot write " + scene.dialogShot);
  // The frame is disabled while the modal dialog is up: a click on it does nothing.
  clickCentre(page.buttons[1]);
  clickCentre(*page.dialogOk);
  if (!page.dialog->wait_hidden(10000)) notes.push_back("the dialog did not close");
  settle(notes);
  // Back to the first page, where the gallery is.
  clickAt(scene.tabs.front(), 10, 8);
  qn::clock::advance(kPauseMs);
  settle(notes);
}

}  // namespace

awt::Point screenPoint(const awt::Component &c, int x, int y) {
  // Each position is in the parent's coordinates; the top of the chain (a
  // frame, or the desktop at 0, 0) is placed on the screen.
  awt::Point p{x, y};
  std::optional<awt::Component> at = c;
  while (at) {
    p.x += at->location().x;
    p.y += at->location().y;
    // A window's location is on the screen, whatever frame owns it.
    if (vm::is_instance_of(at->handle(), "java/awt/Window")) break;
    std::optional<awt::Container> parent = at->parent();
    at.reset();
    if (parent) at = *parent;
  }
  return p;
}

std::vector<std::string> playSession(Scene &scene) {
  std::vector<std::string> notes;
  const awt::Canvas &pad = scene.pad;
  settle(notes);
  // The points below are for a pad as wide as the whole gallery and 130
  // high; a smaller pad gets them scaled.
  const int padWidth = std::max(1, pad.size().width), padHeight = std::max(1, pad.size().height);
  auto at = [&](int x, int y) {
    return awt::Point{x * std::min(padWidth, 852) / 852, y * std::min(padHeight, 130) / 130};
  };
  auto clickPad = [&](awt::Point p) { clickAt(pad, at(p.x, p.y).x, at(p.x, p.y).y); };

  // Into the pad, three single clicks and a double click.
  moveTo(pad, at(40, 70).x, at(40, 70).y);
  settle(notes);
  for (const awt::Point p : {awt::Point{40, 70}, awt::Point{120, 52}, awt::Point{200, 76}}) {
    clickPad(p);
    qn::clock::advance(kPauseMs);
    settle(notes);
  }
  clickPad({290, 60});
  qn::clock::advance(kDoubleClickGapMs);
  clickPad({290, 60});
  qn::clock::advance(kPauseMs);
  settle(notes);

  // A stroke.
  const awt::Point from = screenPoint(pad, at(360, 45).x, at(360, 45).y);
  moveToScreen(from);
  press();
  for (const awt::Point p :
       {awt::Point{400, 80}, awt::Point{450, 40}, awt::Point{500, 82}, awt::Point{560, 50}})
    moveTo(pad, at(p.x, p.y).x, at(p.x, p.y).y);
  release();
  qn::clock::advance(kPauseMs);
  settle(notes);

  // Keys: the pad has the focus since its first click.
  qn::input::type_text("Hello, AWT!");
  idle();
  // F2 is an action key; F1 too inside a frame, which takes it from the
  // system's help key.
  qn::input::press_function_key(2);
  idle();
  if (scene.frame) {
    qn::input::press_function_key(1);
    idle();
  }
  settle(notes);

  playControls(scene, notes);

  if (scene.frame) {
    moveAndResizeFrame(scene, notes);
  } else {
    notes.push_back("no frame: the frame move and resize were left out");
  }
  // The pointer back over the gallery's corner, out of the way.
  moveTo(scene.gallery, 2, 2);
  settle(notes);
  return notes;
}

}  // namespace demo
