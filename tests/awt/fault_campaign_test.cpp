// Failure campaigns over the scenarios of a real program: each scenario is
// run with the n-th allocation of the library failing, n = 1, 2, ... until a
// run needs no failure, and then with each Oryn and QN call it makes failed
// once. Every run must end (the named exception or the documented fallback,
// seen through take_error or the error traces), the system must stay usable
// after it, an error traced comes with its beep, the events of a run that
// reported nothing are all there, and the AddressSanitizer build's leak
// check at exit finds nothing lost.
//
// Each scenario prints its figures: the sites walked and the outcomes
// counted by kind. With KOVAW_CAMPAIGN=long (scripts/campaigns.sh) every
// call of each platform function is failed in turn, not only its first;
// KOVAW_CAMPAIGN_CALL=WinCreateWindow fails that function's calls alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "awt_support.hpp"
#include "controls_fixture.hpp"
#include "gif_fixtures.hpp"
#include "java/io/InputStream.hpp"
#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaz/kovaz_test.h"
#include "menu_support.hpp"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "qn/qn_file_dialog.h"
#include "qn/qn_test.h"
#include "velk/awt/image/GifImageDecoder.hpp"
#include "velk/awt_memory.h"

namespace awt_test {
namespace {

// Where a scenario puts its components: the desktop, whose components are
// windows of their own, and a panel on it without a layout for controls.
struct Stage {
  awt::Desktop &desktop;
  awt::Panel &panel;
};

struct Scenario {
  const char *name;
  // Runs the scenario once; `run` differs per call, for scenarios whose
  // values are cached (a font per size).
  std::function<void(Stage &stage, int run)> body;
  // Whether a run leaves the library's live blocks as it found them (a font
  // of a new size stays in the font cache for good).
  bool steady = true;
};
void PrintTo(const Scenario &s, std::ostream *os) { *os << s.name; }

bool longMode() {
  const char *mode = std::getenv("KOVAW_CAMPAIGN");
  return mode != nullptr && std::string_view(mode) == "long";
}

// Waits for the system within a scenario. The failure armed for the run may
// hit the wait's own request, so only the end of the run insists on it.
void quiet() { (void)awt::Toolkit::sync(); }

// Device input within a scenario: one event at a time, then the events it
// caused.
void clickOn(const awt::Component &c, int x, int y) {
  moveTo(c, x, y);
  click();
  pause();
  quiet();
}
void clickOn(HWND hwnd, int javaX, int javaY) {
  kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(hwnd, javaX, javaY));
  click();
  pause();
  quiet();
}
void typed(const char *text) {
  type(text);
  quiet();
}

// Logs the events a person's input is meant to cause: actions, list
// selections and scrolling (not the pointer's and the focus's comings and
// goings, which follow where the pointer was left).
awt::EventHandler reporting(const std::string &name) {
  return [name](awt::Event &e) {
    const int id = e.raw_id();
    const bool meant =
        id == static_cast<int>(awt::EventId::Action) || (id >= static_cast<int>(awt::EventId::ScrollLineUp) &&
                                                         id <= static_cast<int>(awt::EventId::ListDeselect));
    if (meant) log().add(name + ": " + e.describe());
    return false;
  };
}

template <class C>
C &place(Stage &stage, C &c, awt::Rect r) {
  stage.panel.add(c);
  c.reshape(r);
  quiet();
  return c;
}

// ---- the scenarios ------------------------------------------------------------

void canvasScenario(Stage &stage, int) {
  awt::Canvas c;
  c.reshape({200, 150, 120, 80});
  c.on_paint([](awt::Graphics &g) {
    g.set_color(awt::Color::red);
    g.fill_rect({0, 0, 30, 20});
  });
  stage.desktop.add(c);
  quiet();
  if (awt::Graphics g = c.graphics()) {
    g.set_color(awt::Color::blue);
    g.draw_line(0, 0, 50, 50);
    g.fill_oval({10, 10, 20, 20});
    g.draw_string("fault", 5, 40);
    g.copy_area({0, 0, 20, 20}, 30, 0);
  }
  c.reshape({220, 160, 120, 80});
  c.reshape({220, 160, 160, 100});
  c.repaint();
  quiet();
  stage.desktop.remove(c);
  quiet();
}

void frameScenario(Stage &, int) {
  awt::Frame frame("Campaign");
  awt::Canvas canvas;
  canvas.on_paint([](awt::Graphics &g) { g.fill_rect({0, 0, 10, 10}); });
  frame.add(canvas, awt::Border::Center);
  frame.reshape({100, 80, 240, 180});
  (void)frame.show();
  quiet();
  frame.reshape({120, 90, 260, 200});
  quiet();
  frame.move(140, 100);
  frame.resize(220, 160);
  quiet();
  frame.dispose();
  quiet();
}

void fontScenario(Stage &, int run) {
  const awt::Font font("TimesRoman", awt::FontStyle::Bold, 9 + run % 60);
  const awt::FontMetrics metrics(font);
  (void)metrics.string_width("Measured text");
  (void)metrics.height();
}

const std::vector<uint8_t> &gifBytes() {
  static const std::vector<uint8_t> bytes = [] {
    gif_fixtures::GifSpec s;
    s.frames.push_back({.image = gif_fixtures::flat(12, 9, 5), .interlaced = true});
    s.frames.push_back({.image = gif_fixtures::flat(5, 4, 3)});
    return gif_fixtures::encode(s).value();
  }();
  return bytes;
}

void gifScenario(Stage &, int) {
  struct Rows : velk_gif::GifConsumer {
    bool row(const velk_gif::GifImage &, int, std::span<const uint8_t>) override { return true; }
  } rows;
  HObject *stream = java_io::fromBytes(gifBytes());
  if (stream == nullptr) return;
  (void)velk_gif::decodeGif(stream, rows);
  java_io::close(stream);
}

void buttonScenario(Stage &stage, int) {
  awt::Button b("Press");
  b.on_event(reporting("button"));
  place(stage, b, {20, 20, 90, 30});
  clickOn(b, 45, 15);
  b.set_label("Pressed again");
  clickOn(b, 45, 15);
  stage.panel.remove(b);
  quiet();
}

void checkboxScenario(Stage &stage, int) {
  awt::CheckboxGroup group;
  awt::Checkbox one("One", group, true), two("Two", group, false), alone("Alone");
  for (awt::Checkbox *c : {&one, &two, &alone}) c->on_event(reporting("checkbox"));
  place(stage, one, {20, 20, 90, 24});
  place(stage, two, {20, 50, 90, 24});
  place(stage, alone, {20, 80, 90, 24});
  clickOn(two, 10, 12);
  clickOn(alone, 10, 12);
  one.set_state(true);
  alone.set_label("Alone still");
  alone.set_group(&group);
  quiet();
  for (awt::Checkbox *c : {&one, &two, &alone}) stage.panel.remove(*c);
  quiet();
}

void labelScenario(Stage &stage, int) {
  awt::Label l("Text", awt::Label::Align::Left);
  place(stage, l, {20, 20, 160, 24});
  l.set_text("Another text");
  l.set_alignment(awt::Label::Align::Center);  // the control is made anew
  l.set_text("And a third");
  l.set_background(awt::Color::yellow);
  quiet();
  stage.panel.remove(l);
  quiet();
}

void choiceScenario(Stage &stage, int) {
  awt::Choice choice;
  for (const char *item : {"a", "b", "c"}) choice.add(item);
  choice.on_event(reporting("choice"));
  place(stage, choice, {20, 20, 150, 30});
  if (const HWND combo = windowOf(choice); combo != NULLHANDLE) {
    // Opened at its entry field, item 1 picked from its list.
    SWP entry{}, list{};
    WinQueryWindowPos(WinWindowFromID(combo, CBID_EDIT), &entry);
    clickOn(WinWindowFromID(combo, CBID_EDIT), entry.cx / 2, entry.cy / 2);
    WinQueryWindowPos(WinWindowFromID(combo, CBID_LIST), &list);
    clickOn(WinWindowFromID(combo, CBID_LIST), 20, 1 + list.cy + list.cy / 2);
    qn::clock::advance(100);
    quiet();
  }
  choice.select(2);
  choice.remove(0);
  choice.add("d");
  stage.panel.remove(choice);
  quiet();
}

void listScenario(Stage &stage, int) {
  constexpr LONG kRow = 20;
  awt::List list(4, awt::List::Selection::Single);
  for (const char *item : {"a", "b", "c", "d", "e", "f"}) list.add(item);
  list.on_event(reporting("list"));
  place(stage, list, {20, 20, 200, 124});
  if (const HWND box = windowOf(list); box != NULLHANDLE) {
    WinSendMsg(box, LM_SETITEMHEIGHT, MPFROMLONG(kRow), MPVOID);
    clickOn(box, 30, 1 + 2 * kRow + kRow / 2);
    // A double click on the same item: its action.
    kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(box, 30, 1 + 2 * kRow + kRow / 2));
    click();
    click();
    pause();
    quiet();
  }
  // The program's changes are reported as the list is when the window
  // system tells of them: each is let through before the next.
  list.select(4);
  quiet();
  list.make_visible(5);
  list.set_multiple(true);
  list.select(1);
  quiet();
  list.remove(0, 1);
  list.add("g", 0);
  quiet();
  stage.panel.remove(list);
  quiet();
}

void scrollbarScenario(Stage &stage, int) {
  awt::Scrollbar bar(awt::Orientation::Vertical, 10, 10, 0, 100);
  bar.on_event(reporting("scrollbar"));
  place(stage, bar, {100, 20, 16, 200});
  clickOn(bar, 8, 192);  // the lower arrow
  clickOn(bar, 8, 150);  // the page area below the thumb
  bar.set_values(50, 20, 0, 200);
  bar.set_line_increment(5);
  clickOn(bar, 8, 8);  // the upper arrow
  stage.panel.remove(bar);
  quiet();
}

void textFieldScenario(Stage &stage, int) {
  awt::TextField field("start", 20);
  field.on_event(reporting("textfield"));
  place(stage, field, {20, 20, 200, 30});
  clickOn(field, 190, 15);
  typed("ab\n");
  field.set_text("set");
  (void)field.text();
  field.select(1, 2);
  (void)field.selected_text();
  field.set_echo_char(u'*');  // the control is made anew
  typed("c\n");
  field.set_editable(false);
  stage.panel.remove(field);
  quiet();
}

void textAreaScenario(Stage &stage, int) {
  awt::TextArea area("first line\nsecond", 4, 20);
  area.on_event(reporting("textarea"));
  place(stage, area, {20, 20, 240, 100});
  clickOn(area, 200, 60);
  typed("xy\nz");
  area.insert("in", 2);
  area.append("\nappended");
  area.replace("R", 0, 3);
  (void)area.text();
  area.set_text("set\nanew");
  area.select(1, 6);
  (void)area.selected_text();
  stage.panel.remove(area);
  quiet();
}

void dialogScenario(Stage &, int) {
  awt::Frame owner("Owner");
  owner.reshape({60, 60, 200, 120});
  (void)owner.show();
  awt::Dialog dialog(owner, "Dialog", awt::Dialog::Modal::No);
  dialog.set_layout(awt::FlowLayout{});
  dialog.reshape({300, 200, 220, 140});
  awt::Button ok("OK");
  ok.on_event(reporting("dialog"));
  dialog.add(ok);
  (void)dialog.show();
  quiet();
  if (ok.has_peer()) clickOn(ok, ok.size().width / 2, ok.size().height / 2);
  dialog.set_title("Dialog again");
  dialog.reshape({320, 210, 240, 150});
  quiet();
  dialog.dispose();
  owner.dispose();
  quiet();
}

void chooseWithTheMouse(const awt::Menu &menu, const awt::MenuItem &item) {
  if (!pointAt(menu)) return;
  click();
  quiet();
  if (pointAt(item)) click();
  pause();
  quiet();
}

void menuScenario(Stage &, int) {
  awt::Frame frame("Menus");
  frame.reshape({100, 80, 320, 200});
  frame.on_action([](awt::Event &e) {
    log().add("menu: " + e.describe());
    return true;
  });
  awt::MenuBar bar;
  awt::Menu file("File"), more("More");
  awt::MenuItem open("Open"), deep("Deep");
  awt::CheckboxMenuItem bold("Bold");
  (void)bar.add(file);
  (void)file.add(open);
  (void)file.add(bold);
  file.add_separator();
  (void)file.add(more);
  (void)more.add(deep);
  frame.set_menu_bar(&bar);
  (void)frame.show();
  quiet();
  chooseWithTheMouse(file, open);
  chooseWithTheMouse(file, bold);
  bold.set_state(false);
  open.set_enabled(false);
  file.remove(open);
  frame.set_menu_bar(nullptr);
  quiet();
  frame.dispose();
  quiet();
}

// A still GIF file with a transparent colour (made once; an animation
// would go on playing after its run) loaded through Toolkit.getImage, drawn
// on a canvas at its size and scaled, by its paint and from the program.
const std::string &gifFile() {
  static const std::string path = [] {
    gif_fixtures::GifSpec s;
    s.frames.push_back({.image = gif_fixtures::flat(12, 9, 5), .interlaced = true, .transparent = 2});
    const std::vector<uint8_t> bytes = gif_fixtures::encode(s).value();
    const std::filesystem::path p =
        std::filesystem::path(::testing::TempDir()) / ("campaign-" + std::to_string(getpid()) + ".gif");
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }();
  return path;
}

void gifImageScenario(Stage &stage, int) {
  awt::Canvas c;
  c.reshape({200, 150, 120, 80});
  const awt::Image img = awt::Image::from_gif_file(gifFile());
  c.on_paint([&](awt::Graphics &g) { g.draw_image(img, 4, 4, &c); });
  stage.desktop.add(c);
  quiet();
  awt::MediaTracker tracker(c);
  tracker.add(img);
  tracker.add(img, {30, 20});
  EXPECT_TRUE(tracker.wait_for_all(10000)) << "the image neither loaded nor failed";
  if (awt::Graphics g = c.graphics()) {
    g.draw_image(img, 20, 4);
    g.draw_image(img, {40, 4, 30, 20}, awt::Color::white);
  }
  c.repaint();
  quiet();
  stage.desktop.remove(c);
  quiet();
}

// Component.createImage(w, h) drawn into through its graphics and drawn on
// a canvas.
void offscreenImageScenario(Stage &stage, int) {
  awt::Canvas c;
  c.reshape({200, 150, 120, 80});
  awt::Image buffer = awt::Image::offscreen(60, 40);
  if (awt::Graphics og = buffer.graphics()) {
    og.set_color(awt::Color::green);
    og.fill_rect({0, 0, 30, 20});
    og.set_color(awt::Color::black);
    og.draw_line(0, 0, 59, 39);
    og.draw_string("off", 2, 30);
  }
  c.on_paint([&](awt::Graphics &g) { g.draw_image(buffer, 0, 0); });
  stage.desktop.add(c);
  quiet();
  if (awt::Graphics g = c.graphics()) {
    g.draw_image(buffer, 60, 0);
    g.draw_image(buffer, {0, 40, 30, 20});
  }
  buffer.flush();
  c.repaint();
  quiet();
  stage.desktop.remove(c);
  quiet();
}

// The frame of the file dialog open now, if one is.
HWND openFileDialog() {
  HWND found = NULLHANDLE;
  const HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
  for (HWND w = WinGetNextWindow(e); w != NULLHANDLE && found == NULLHANDLE; w = WinGetNextWindow(e)) {
    char cls[64] = {};
    WinQueryClassName(WinWindowFromID(w, FID_CLIENT), sizeof cls, cls);
    if (std::string(cls) == qn::filedlg::kClientClass) found = w;
  }
  WinEndEnumWindows(e);
  return found;
}

// A file dialog over a frame, shown from a Java thread of its own (show()
// returns when the dialog closes), the file it starts with chosen by a click
// on OK, the dialog disposed. The error the showing thread saw is raised on this
// one, for the run's outcome.
void fileDialogScenario(Stage &, int) {
  static const bool rooted = [] {
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / ("campaign-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "notes.txt") << "x";
    return setenv("QN_FILEDLG_ROOT", root.c_str(), 1) == 0;
  }();
  ASSERT_TRUE(rooted);
  // The owner is made once: a dialog over a frame whose own making failed
  // is another story (the frame scenario walks the frame's failures).
  static awt::Frame &owner = *[] {
    auto *f = new awt::Frame("Owner");
    f->reshape({60, 60, 300, 200});
    (void)f->show();
    return f;
  }();
  quiet();
  awt::FileDialog dialog(owner, "Open", awt::FileDialog::Mode::Load);
  dialog.set_directory("C:\\");
  dialog.set_file("notes.txt");
  auto seen = std::make_shared<std::optional<awt::Error>>();
  vm::Thread shower = vm::Thread::start("file dialog", [dialog, seen]() mutable {
    if (!dialog.show()) *seen = awt::take_error();
  });
  // While the dialog is up, AWT calls of this thread would wait for it:
  // only the window system is asked until it has closed. Its OK button is
  // clicked (the name it starts with is chosen), again when a click came
  // before the dialog was ready; a dialog that never closes by the mouse
  // is closed by its Cancel command, so that the test goes on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!shower.finished() && std::chrono::steady_clock::now() < deadline) {
    if (const HWND open = openFileDialog(); open != NULLHANDLE) {
      const HWND ok = WinWindowFromID(WinWindowFromID(open, FID_CLIENT), qn::filedlg::kOkButtonId);
      SWP swp{};
      WinQueryWindowPos(ok, &swp);
      kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(ok, swp.cx / 2, swp.cy / 2));
      click();
      pause();
      if (shower.wait_until_finished(std::chrono::seconds(2))) break;
    }
    kovaw_test::idle();
  }
  if (!shower.finished()) {
    // Not closed by OK: its chosen file is missing from the run's events,
    // which fails a run that reported nothing.
    if (const HWND open = openFileDialog(); open != NULLHANDLE)
      WinPostMsg(WinWindowFromID(open, FID_CLIENT), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
  }
  ASSERT_TRUE(shower.wait_until_finished(std::chrono::seconds(30))) << "the file dialog did not close";
  if (*seen) vm::throw_exception((*seen)->class_name.c_str());
  if (const std::optional<std::string> file = dialog.file()) log().add("file dialog: chose " + *file);
  dialog.dispose();
  quiet();
}

const Scenario kScenarios[] = {
    {"CanvasShownPaintedMovedResizedRemoved", canvasScenario},
    {"FrameWithACanvasShownMovedResizedDisposed", frameScenario},
    {"FontMadeAndMeasured", fontScenario, false},
    {"GifDecodedThroughTheJavaDecoder", gifScenario},
    {"ButtonPressedRelabelledRemoved", buttonScenario},
    {"CheckboxesOfAGroupClickedRemoved", checkboxScenario},
    {"LabelRetextedRealignedRemoved", labelScenario},
    {"ChoicePickedWithTheMouseChangedRemoved", choiceScenario},
    {"ListClickedDoubleClickedChangedRemoved", listScenario},
    {"ScrollbarClickedSetRemoved", scrollbarScenario},
    {"TextFieldTypedIntoEchoedRemoved", textFieldScenario},
    {"TextAreaTypedIntoEditedRemoved", textAreaScenario},
    {"DialogWithAButtonShownClickedDisposed", dialogScenario},
    {"MenuBarItemsChosenWithTheMouseDisposed", menuScenario},
    {"GifImageLoadedAndDrawnOnACanvas", gifImageScenario},
    {"OffscreenImageDrawnIntoAndDrawn", offscreenImageScenario},
    {"FileDialogShownAFileChosenWithOK", fileDialogScenario},
};

// ---- the campaigns ---------------------------------------------------------------

// The outcomes of a scenario's runs, counted by kind.
struct Outcomes {
  std::map<std::string, int> counts;
  void add(const std::string &kind) { ++counts[kind]; }
  int total() const {
    int n = 0;
    for (const auto &[kind, count] : counts) n += count;
    return n;
  }
  std::string text() const {
    std::string out;
    for (const auto &[kind, count] : counts)
      out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return out.empty() ? "none" : out;
  }
};

// The lines of `clean` that `run` lacks, counted with repetition.
std::vector<std::string> missing(std::vector<std::string> clean, std::vector<std::string> run) {
  std::sort(clean.begin(), clean.end());
  std::sort(run.begin(), run.end());
  std::vector<std::string> out;
  std::set_difference(clean.begin(), clean.end(), run.begin(), run.end(), std::back_inserter(out));
  return out;
}

// The set-up and the runs of a scenario, for the campaigns below.
class Campaign : public ::testing::Test {
 protected:
  virtual const Scenario &scenario() const = 0;
  void SetUp() override {
    ASSERT_TRUE(up());
    ASSERT_TRUE(desktop.show());
    // The library's own calls fail, not those the stand-ins make inside
    // themselves (their controls answer for those) or this test makes.
    oryn::fault::only_calls_from("libKOVAW_G");
    vm::call(panel.handle(), "setLayout", "(Ljava/awt/LayoutManager;)V", static_cast<HObject *>(nullptr));
    panel.reshape({40, 40, 600, 500});
    desktop.add(panel);
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  void TearDown() override {
    oryn::fault::only_calls_from("");
    desktop.remove(panel);
    qn::input::mouse_move(0, 0);
    pause();
    settle();
    log().clear();
  }
  // What the runs left in the library beyond the first runs' blocks. Lost
  // blocks are the leak check's (at exit, in the AddressSanitizer build);
  // what stays reachable is reported.
  long blocksStayed() {
    settle();
    return static_cast<long>(awtAllocLive()) - static_cast<long>(baseline_);
  }
  // One run of the scenario, with the errors it traces and the events it
  // causes noted.
  void run() {
    log().clear();
    errors_.clear();
    beeps_ = oryn::test::beep_count();
    scenario().body(stage_, run_++);
  }
  // Ends one run: whatever error it left is the program's to see, and the
  // system must still answer. Answers what the run ended with: the
  // exception the program saw, an error or an exception traced (on any
  // thread), or nothing.
  std::string finishRun() {
    std::string kind;
    if (std::optional<awt::Error> e = awt::take_error()) {
      kind = "ended with " + e->class_name.substr(e->class_name.rfind('/') + 1);
    } else if (std::optional<vm::PendingException> p = vm::pending_exception()) {
      kind = "ended with " + p->class_name.substr(p->class_name.rfind('/') + 1);
    }
    vm::clear_exception();
    EXPECT_TRUE(awt::Toolkit::sync()) << "the system did not become idle after a failed run";
    EXPECT_GT(awt::Toolkit::screen_size().width, 0);
    (void)awt::take_error();
    const bool errorTraced = errors_.contains("*Error*");
    if (errorTraced && !beeped_by_fault_) {
      EXPECT_GT(oryn::test::beep_count(), beeps_) << "an error traced without its beep:\n" << errors_.text();
    }
    if (kind.empty() && errors_.contains("*Exception*")) kind = "traced an exception";
    if (kind.empty() && errorTraced) kind = "reported an error and went on";
    if (kind.empty()) kind = "went on";
    events_ = log().lines();
    return kind;
  }
  // The clean run the others are compared with; false when it reported
  // anything.
  void cleanRun() {
    run();
    EXPECT_EQ(finishRun(), "went on") << "the scenario fails without a fault:\n" << errors_.text();
    clean_ = events_;
  }
  // A run that reported nothing lost none of the clean run's events. The
  // long campaign (every call of each function) lists the runs that did,
  // as its figures, where the first calls' campaign fails on them.
  bool lostSilently(const std::string &kind, const std::string &what) {
    if (kind != "went on") return false;
    const std::vector<std::string> lost = missing(clean_, events_);
    if (lost.empty()) return false;
    if (longMode() && !strict_) {
      std::printf("[ campaign ] %s: %s lost \"%s\" without a report\n", scenario().name, what.c_str(),
                  lost.front().c_str());
    } else {
      ADD_FAILURE() << what << ": events lost without a report, the first: " << lost.front() << "\nclean:\n"
                    << ::testing::PrintToString(clean_) << "\nthis run:\n"
                    << ::testing::PrintToString(events_);
    }
    return true;
  }

  // Runs the scenario with platform calls failing: the first call of each
  // function the library makes (every call of each in the long campaign),
  // or every call of `only` alone. Prints the outcomes.
  void walkPlatformCalls(const char *only, bool everyCall) {
    const Scenario &s = scenario();
    run();
    finishRun();
    baseline_ = awtAllocLive();
    const size_t windows = qn::test::live_window_count();
    oryn::fault::record_calls(true);
    cleanRun();
    oryn::fault::record_calls(false);
    const std::vector<std::string> calls = oryn::fault::recorded_calls();
    std::map<std::string, unsigned> occurrences;
    for (const std::string &call : calls)
      if (only == nullptr || call == only)
        occurrences[call] = everyCall ? oryn::fault::recorded_count(call) : 1;
    int walked = 0;
    Outcomes outcomes;
    std::vector<std::string> silent;
    for (const auto &[call, count] : occurrences) {
      for (unsigned k = 0; k < count; ++k) {
        SCOPED_TRACE(call + " failing (call " + std::to_string(k + 1) + ")");
        oryn::fault::fail_after(call, k, ERROR_NOT_ENOUGH_MEMORY);
        beeped_by_fault_ = call == "DosBeep";
        run();
        const bool hit = oryn::fault::triggered(call) > 0;
        oryn::fault::clear();
        const std::string kind = finishRun();
        beeped_by_fault_ = false;
        if (!hit) {
          outcomes.add("not reached");
          continue;
        }
        ++walked;
        if (kind == "went on" && k == 0) silent.push_back(call);
        const bool lost = lostSilently(kind, call + " failing (call " + std::to_string(k + 1) + ")");
        outcomes.add(lost ? "lost an event unreported" : kind);
      }
    }
    cleanRun();
    EXPECT_TRUE(missing(clean_, events_).empty()) << "the scenario lost events after the campaign";
    // A window whose destruction failed stays with its record; a font
    // measured without its device stays in the font cache.
    const long stayed = blocksStayed();
    std::string quiet;
    for (const std::string &call : silent) quiet += " " + call;
    std::printf(
        "[ campaign ] %s: %zu platform functions, %d calls failed: %s; %ld library blocks and %ld windows "
        "stayed\n[ campaign ] %s: failed without a report:%s\n",
        s.name, calls.size(), walked, outcomes.text().c_str(), stayed,
        static_cast<long>(qn::test::live_window_count()) - static_cast<long>(windows), s.name, quiet.c_str());
    RecordProperty("platform_calls", walked);
  }

  awt::Desktop desktop;
  awt::Panel panel;
  Stage stage_{desktop, panel};
  int run_ = 0;
  kovaz::test::Capture errors_{1u << 30};  // no category: errors and exceptions only
  size_t beeps_ = 0;
  bool beeped_by_fault_ = false;  // DosBeep itself is the call failed
  std::vector<std::string> events_, clean_;
  unsigned long baseline_ = 0;  // live blocks after the first runs
  bool strict_ = false;         // a silent loss fails the test in the long campaign too
};

class FaultCampaign : public Campaign, public ::testing::WithParamInterface<Scenario> {
 protected:
  const Scenario &scenario() const override { return GetParam(); }
};

TEST_P(FaultCampaign, EveryAllocationFailingInTurn) {
  const Scenario &s = scenario();
  run();  // first use: caches and tables made once
  finishRun();
  cleanRun();
  baseline_ = awtAllocLive();
  int sites = 0;
  Outcomes outcomes;
  for (unsigned long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    const unsigned long before = awtAllocCount();
    awtAllocFailAt(n);
    run();
    const bool failed = awtAllocCount() - before >= n;
    awtAllocFailAt(0);
    const std::string kind = finishRun();
    if (!failed) break;
    ++sites;
    outcomes.add(lostSilently(kind, "allocation " + std::to_string(n) + " failing")
                     ? "lost an event unreported"
                     : kind);
    ASSERT_LT(n, 5000u) << "the scenario never stops allocating";
  }
  cleanRun();
  EXPECT_TRUE(missing(clean_, events_).empty()) << "the scenario lost events after the campaign";
  std::printf("[ campaign ] %s: %d allocation sites: %s; %ld library blocks stayed\n", s.name, sites,
              outcomes.text().c_str(), blocksStayed());
  RecordProperty("allocation_sites", sites);
}

TEST_P(FaultCampaign, EveryPlatformCallFailingOnce) {
  walkPlatformCalls(std::getenv("KOVAW_CAMPAIGN_CALL"), longMode());  // one function alone, to look into it
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultCampaign, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &test) {
                           return std::string(test.param.name);
                         });

// Queries whose failed answer looks like a real one (a window word, a
// window, a list's or a scroll bar's state) and a key handed back to its
// control: every call failing in turn, in the scenarios where such a failure
// once lost an event without a report. Each is now reported, and the
// queries are made again.
struct EveryCall {
  const char *scenario;
  const char *call;
};
void PrintTo(const EveryCall &c, std::ostream *os) { *os << c.scenario << "/" << c.call; }

class AnswerLikeFailures : public Campaign, public ::testing::WithParamInterface<EveryCall> {
 protected:
  const Scenario &scenario() const override {
    for (const Scenario &s : kScenarios)
      if (std::string_view(s.name) == GetParam().scenario) return s;
    std::abort();
  }
};

TEST_P(AnswerLikeFailures, EveryCallFailingInTurnIsReportedOrLosesNothing) {
  strict_ = true;
  walkPlatformCalls(GetParam().call, true);
}

const EveryCall kAnswerLikeFailures[] = {
    {"FileDialogShownAFileChosenWithOK", "WinQueryWindowPtr"},
    {"ListClickedDoubleClickedChangedRemoved", "WinSendMsg"},
    {"ScrollbarClickedSetRemoved", "WinSendMsg"},
    {"TextFieldTypedIntoEchoedRemoved", "WinSendMsg"},
    {"MenuBarItemsChosenWithTheMouseDisposed", "WinQueryWindow"},
    {"DialogWithAButtonShownClickedDisposed", "WinQueryWindow"},
};
INSTANTIATE_TEST_SUITE_P(Queries, AnswerLikeFailures, ::testing::ValuesIn(kAnswerLikeFailures),
                         [](const ::testing::TestParamInfo<EveryCall> &test) {
                           return std::string(test.param.scenario) + "_" + test.param.call;
                         });

}  // namespace
}  // namespace awt_test
