// awt-demo: the project's main job (awt-demo --help lists the options).
//
// A frame titled for the project holds, in a BorderLayout, a row of page
// buttons, the pages, and the input pad. The pages are the gallery (every
// drawing primitive, text in every face, style and several sizes, XOR
// drawing, clipping, copyArea; on screens too small for it, in three pages)
// and a page of controls (push buttons in a GridLayout, check boxes, a radio
// group, labels in three alignments, a modal dialog). A scripted session of
// device input then clicks, drags and types into the pad, presses, toggles
// and closes the controls and the dialog, and moves and resizes the frame
// by its title bar and border; File > Open... shows the file dialog over
// the folder <out>/files the demo makes, and a double click picks a file,
// which a label of the frame then names. At the end the desktop is saved as
// <out>/desktop.png (with the dialog open as <out>/dialog.png, the file
// dialog as <out>/filedialog.png) and every event Java received is listed
// in <out>/events.log.
//
// Exit status: 0 when the screenshot and the log were written, 1 when the
// system or the output failed, 2 for a bad command line.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls_page.hpp"
#include "facade/awt.hpp"
#include "form.hpp"
#include "gallery.hpp"
#include "images.hpp"
#include "kovai/vm.hpp"
#include "menus.hpp"
#include "options.hpp"
#include "pad.hpp"
#include "qn/qn_test.h"
#include "session.hpp"

namespace {

constexpr const char *kTitle = "KOVAW_G: the Java AWT on Oryn and QN";
constexpr int kPadHeight = 130;
constexpr int kSmallPadHeight = 96;  // on screens less than 600 pels high
// Room the frame leaves on the screen: its place and the session's move and resize.
constexpr awt::Size kFrameRoom{24 + 100, 20 + 70};
// The variable that tells a process started again for tracing that it is
// that process.
constexpr const char *kTracedMark = "AWT_DEMO_TRACED";

class EventLog {
 public:
  void add(const std::string &who, awt::Event &e) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::to_string(++count_) + " t=" + std::to_string(e.when()) + " " + who + ": " +
                     e.describe());
  }
  void note(const std::string &line) {
    std::lock_guard lock(mutex_);
    lines_.push_back("# " + line);
  }
  size_t events() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool write(const std::filesystem::path &path) const {
    std::lock_guard lock(mutex_);
    std::ofstream out(path);
    for (const std::string &l : lines_) out << l << '\n';
    return static_cast<bool>(out);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  size_t count_ = 0;
};

// Every event a component gets is logged, then handled as it would be.
void logEvents(awt::Component &c, const std::string &who, EventLog &log) {
  c.on_event([&log, who](awt::Event &e) {
    log.add(who, e);
    return false;
  });
}

[[noreturn]] void finish(int status) { vm::running() ? vm::exit(status) : std::exit(status); }

// The trace library reads its configuration when it is loaded: a traced
// run starts this program again with the configuration in its environment.
void restartTraced(const demo::Options &o, char **argv) {
  if (std::getenv(kTracedMark) != nullptr) return;
  const std::filesystem::path trace = std::filesystem::path(o.outDir) / "trace.log";
  std::error_code ec;
  std::filesystem::remove(trace, ec);
  setenv("KOVAZ_TRACE", o.trace->c_str(), 1);
  setenv("KOVAZ_TRACE_FILE", trace.c_str(), 1);
  setenv(kTracedMark, "1", 1);
  execv("/proc/self/exe", argv);
  std::perror("awt-demo: cannot start again for tracing");
  finish(1);
}

bool configureScreen(const demo::Options &o) {
  if (!o.width) return true;
  qn::config::DesktopConfig cfg = qn::config::from_environment();
  cfg.width = *o.width;
  cfg.height = *o.height;
  if (o.depth) cfg.bitCount = *o.depth;
  if (qn::config::reset_desktop(cfg)) return true;
  std::fprintf(stderr, "awt-demo: the window system cannot make a %dx%dx%d screen\n", cfg.width, cfg.height,
               cfg.bitCount);
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  std::string error;
  const std::optional<demo::Options> parsed = demo::parseOptions(argc, argv, &error);
  if (!parsed) {
    std::fprintf(stderr, "awt-demo: %s\n\n%s", error.c_str(), demo::usage());
    return 2;
  }
  const demo::Options &o = *parsed;
  if (o.help) {
    std::fputs(demo::usage(), stdout);
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.outDir, ec);
  if (ec) {
    std::fprintf(stderr, "awt-demo: cannot make the output folder %s: %s\n", o.outDir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  if (o.trace) restartTraced(o, argv);
  // The folder the file dialog shows, made before any thread could look.
  const std::filesystem::path dialogFolder = std::filesystem::path(o.outDir) / "files";
  if (!demo::makeDialogFolder(dialogFolder)) {
    std::fprintf(stderr, "awt-demo: cannot make the folder %s\n", dialogFolder.c_str());
    return 1;
  }
  if (!configureScreen(o)) return 1;
  // The session's timing is the program's: click counts come out the same
  // on every run. Served live, the person's clock is the real one.
  if (!o.serve) qn::clock::set_manual(1000000);
  if (awt::Status s = awt::Toolkit::start(); !s) {
    std::fprintf(stderr, "awt-demo: %s\n", s.error.c_str());
    return 1;
  }

  EventLog log;
  awt::Frame frame(kTitle);
  demo::Scene scene{awt::Panel(), std::nullopt, awt::Canvas(), awt::Canvas(), {}, nullptr, 0, {}};
  scene.dialogShot = std::filesystem::absolute(std::filesystem::path(o.outDir) / "dialog.png").string();

  // The gallery whole where the screen has room for it and the frame's
  // decorations, the move and the resize; else in pages.
  const awt::Size screen = awt::Toolkit::screen_size();
  const int padHeight = screen.height < 600 ? kSmallPadHeight : kPadHeight;
  const int room = screen.height - padHeight - kFrameRoom.height - 70;  // title, border, page buttons
  const bool whole =
      screen.width >= demo::kGallerySize.width + kFrameRoom.width && room >= demo::kGallerySize.height;
  struct PageSpec {
    const char *name;
    std::optional<demo::GalleryPage> gallery;  // none: the controls
  };
  std::vector<PageSpec> specs;
  if (whole)
    specs = {{"Gallery", demo::GalleryPage::All}, {"Controls", std::nullopt}};
  else
    specs = {{"Shapes", demo::GalleryPage::ShapesFirst},
             {"More shapes", demo::GalleryPage::ShapesSecond},
             {"Text", demo::GalleryPage::Text},
             {"Controls", std::nullopt}};

  const auto controls =
      demo::makeControlsPage(frame, [&log](const std::string &who, awt::Event &e) { log.add(who, e); });
  std::vector<awt::Component> pages;
  awt::Size deckSize;
  for (size_t k = 0; k < specs.size(); ++k) {
    if (!specs[k].gallery) {
      scene.controls = controls.get();
      scene.controlsTab = k;
      pages.push_back(controls->panel);
      continue;
    }
    awt::Canvas canvas = k == 0 ? scene.gallery : awt::Canvas();
    const demo::GalleryPage which = *specs[k].gallery;
    const awt::Size size = demo::gallerySize(which);
    canvas.set_background(awt::Color{224, 224, 216});
    canvas.set_preferred_size(size);
    canvas.on_paint([which](awt::Graphics &g) { demo::paintGallery(g, which); });
    logEvents(canvas, k == 0 ? "gallery" : std::string("gallery ") + specs[k].name, log);
    pages.push_back(canvas);
    deckSize.width = std::max(deckSize.width, size.width);
    deckSize.height = std::max(deckSize.height, size.height);
  }
  // The page of controls fits where the gallery's pages do.
  deckSize.width = std::max(deckSize.width, 420);
  deckSize.height = std::max(deckSize.height, 260);

  // One page at a time in the deck; the page buttons swap them.
  awt::Panel deck;
  deck.set_layout(awt::BorderLayout{});
  deck.set_preferred_size(deckSize);
  deck.add(pages.front(), awt::Border::Center);
  auto shown = std::make_shared<size_t>(0);
  awt::Panel tabRow;
  tabRow.set_layout(awt::FlowLayout{awt::FlowLayout::Align::Left, 4, 3});
  for (size_t k = 0; k < specs.size(); ++k) {
    scene.tabs.emplace_back(specs[k].name);
    awt::Button &tab = scene.tabs.back();
    logEvents(tab, std::string("page ") + specs[k].name, log);
    tab.on_action([deck, pages, shown, k](awt::Event &) mutable {
      if (*shown == k) return true;
      deck.remove(pages[*shown]);
      *shown = k;
      deck.add(pages[k], awt::Border::Center);
      deck.validate();
      return true;
    });
    tabRow.add(tab);
  }

  scene.pad.set_preferred_size({deckSize.width, padHeight});
  demo::Pad pad(scene.pad);
  logEvents(scene.pad, "pad", log);

  frame.add(tabRow, awt::Border::North);
  frame.add(deck, awt::Border::Center);
  frame.add(scene.pad, awt::Border::South);
  logEvents(frame, "frame", log);
  frame.on_resize([&log](awt::Size s) {
    log.note("frame laid out at " + std::to_string(s.width) + "x" + std::to_string(s.height));
  });
  const std::unique_ptr<demo::DemoMenus> menus = demo::attachMenus(frame);
  const std::unique_ptr<demo::OpenFile> openFile =
      demo::attachOpenFile(frame, [&log](const std::string &line) { log.note(line); });
  tabRow.add(openFile->shown);
  awt::Desktop desktop;
  awt::Status framed = frame.pack();
  if (framed) {
    frame.move(24, 20);
    framed = frame.show();
  }
  if (framed) {
    scene.top = frame;
    scene.frame = frame;
  } else {
    // Without frames the same components go into a panel on the desktop.
    std::printf(
        "awt-demo: no frame could be shown (%s);\n"
        "          the demo goes on in a panel on the bare desktop\n",
        framed.error.c_str());
    log.note("no frame: " + framed.error);
    frame.remove(deck);
    frame.remove(scene.pad);
    frame.remove(tabRow);
    awt::Panel host;
    host.set_layout(awt::BorderLayout{});
    host.set_background(awt::Color{160, 160, 168});
    host.add(deck, awt::Border::Center);
    host.add(scene.pad, awt::Border::South);
    logEvents(host, "panel", log);
    const awt::Size s = host.preferred_size();
    host.reshape({24, 20, s.width, s.height});
    desktop.add(host);
    if (awt::Status d = desktop.show(); !d) {
      std::fprintf(stderr, "awt-demo: %s\n", d.error.c_str());
      finish(1);
    }
    scene.top = host;
  }

  if (o.serve) {
    const awt::Status served = awt::Toolkit::serve(*o.serve, awt::Toolkit::Quit::Allowed);
    if (!served) std::fprintf(stderr, "awt-demo: %s\n", served.error.c_str());
    finish(served ? 0 : 1);
  }

  std::vector<std::string> notes = demo::playSession(scene);
  if (scene.frame) {
    demo::playMenus(*scene.frame,
                    std::filesystem::absolute(std::filesystem::path(o.outDir) / "menu.png").string(), notes);
    demo::playOpenFile(*openFile,
                       std::filesystem::absolute(std::filesystem::path(o.outDir) / "filedialog.png").string(),
                       notes);
  }
  // Then the form, in a frame of its own over the lower left of the first.
  const std::unique_ptr<demo::Form> form = demo::showForm(
      120, 330, [&log](awt::Component &c, const std::string &who) { logEvents(c, who, log); }, notes);
  if (form) demo::playForm(*form, notes);
  for (const std::string &note : notes) {
    std::printf("awt-demo: %s\n", note.c_str());
    log.note(note);
  }

  for (const std::string &note : demo::showImages(o.outDir)) {
    std::printf("awt-demo: %s\n", note.c_str());
    log.note(note);
  }

  const std::filesystem::path shot =
      std::filesystem::absolute(std::filesystem::path(o.outDir) / "desktop.png");
  const std::filesystem::path events =
      std::filesystem::absolute(std::filesystem::path(o.outDir) / "events.log");
  if (!qn::test::save_screenshot(shot.c_str())) {
    std::fprintf(stderr, "awt-demo: cannot write %s\n", shot.c_str());
    finish(1);
  }
  std::printf("awt-demo: screenshot %s\n", shot.c_str());
  if (!log.write(events)) {
    std::fprintf(stderr, "awt-demo: cannot write %s\n", events.c_str());
    finish(1);
  }
  std::printf("awt-demo: %zu events Java received, listed in %s\n", log.events(), events.c_str());
  if (o.trace)
    std::printf("awt-demo: trace in %s\n",
                std::filesystem::absolute(std::filesystem::path(o.outDir) / "trace.log").c_str());
  finish(0);
}
