// A smoke test of awt-demo, run as the README's command runs it: into a
// fresh folder, then the screenshot and the event log are looked at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct DemoRun {
  int status = -1;
  std::string output;
};

// Runs the demo with the arguments (each quoted for the shell), stdout and
// stderr together.
DemoRun runDemo(const std::string &args) {
  DemoRun r;
  FILE *p = popen((std::string("'") + AWT_DEMO_PATH + "' " + args + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
  uint32_t at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2];
  }
  size_t count(uint32_t c) const {
    size_t n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) == c ? 1 : 0;
    return n;
  }
};

bool readPng(const fs::path &path, Image *out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

std::string readText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/awt-demo-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(DemoTest, WritesTheScreenshotAndTheEventLogOfTheSession) {
  const fs::path out = dir / "out";
  const DemoRun r = runDemo("--out '" + out.string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr((out / "desktop.png").string()));

  Image shot;
  ASSERT_TRUE(readPng(out / "desktop.png", &shot));
  EXPECT_EQ(shot.width, 1024);
  EXPECT_EQ(shot.height, 768);
  // The bare desktop in the lower right corner, the gallery's colours in
  // the frame, the marks and the stroke of the session in the pad.
  EXPECT_EQ(shot.at(1023, 767), 0x004080u);
  for (uint32_t colour : {0xFF0000u, 0xFFFF00u, 0x0000FFu, 0x008000u, 0x00FFFFu})
    EXPECT_GT(shot.count(colour), 400u) << std::hex << colour;

  const std::string events = readText(out / "events.log");
  EXPECT_THAT(events, HasSubstr("pad: MOUSE_DOWN"));
  EXPECT_THAT(events, HasSubstr("clicks=2"));
  EXPECT_THAT(events, HasSubstr("pad: MOUSE_DRAG"));
  EXPECT_THAT(events, HasSubstr("pad: KEY_PRESS key=72 ('H')"));
  EXPECT_THAT(events, HasSubstr("pad: KEY_ACTION key=1009"));
  // The page of controls: pressed, toggled, chosen, and the dialog opened and closed.
  for (const char *line : {"button One: ACTION_EVENT arg=\"One\"", "checkbox Bold: ACTION_EVENT arg=true",
                           "checkbox Bold: ACTION_EVENT arg=false", "radio Blue: ACTION_EVENT arg=true",
                           "button OK: ACTION_EVENT arg=\"OK\""})
    EXPECT_THAT(events, HasSubstr(line));
  // Two presses of Three: by the mouse and by the space bar.
  EXPECT_NE(events.find("button Three: ACTION_EVENT"), events.rfind("button Three: ACTION_EVENT"));
  // The modal dialog keeps the frame's buttons from the click meant for Two.
  EXPECT_THAT(events, ::testing::Not(HasSubstr("button Two: ACTION_EVENT")));
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("the dialog did not")));
  Image withDialog;
  ASSERT_TRUE(readPng(out / "dialog.png", &withDialog));
  EXPECT_EQ(withDialog.width, 1024);
  // The menu bar: a check item chosen after a click on File, a cascaded item
  // and the help menu by F10 and the arrows; the shot with File open.
  for (const char *line : {"frame: ACTION_EVENT arg=\"Word wrap\"", "frame: ACTION_EVENT arg=\"todo.txt\"",
                           "frame: ACTION_EVENT arg=\"About\""})
    EXPECT_THAT(events, HasSubstr(line));
  EXPECT_THAT(events, ::testing::Not(HasSubstr("arg=\"Print\"")));
  Image withMenu;
  ASSERT_TRUE(readPng(out / "menu.png", &withMenu));
  EXPECT_EQ(withMenu.width, 1024);
  // File > Open...: the file dialog over the demo's folder, its first file
  // picked by a double click; the shot with the dialog open and its active
  // title bar.
  EXPECT_THAT(events, HasSubstr("frame: ACTION_EVENT arg=\"Open...\""));
  EXPECT_THAT(events, HasSubstr("# Opened C:\\notes.txt"));
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("the file dialog did not")));
  EXPECT_TRUE(fs::exists(out / "files" / "notes.txt"));
  Image withFileDialog;
  ASSERT_TRUE(readPng(out / "filedialog.png", &withFileDialog));
  EXPECT_EQ(withFileDialog.width, 1024);
  EXPECT_GT(withFileDialog.count(0x000080u), 2000u);
}

// The scripted session is the same every time, so its logs can be compared:
// also the layouts during the border drag, one per step.
TEST_F(DemoTest, IdenticalRunsWriteIdenticalEventLogsAndShots) {
  std::string logs[2], menuShots[2], fileDialogShots[2];
  for (int k = 0; k < 2; ++k) {
    const fs::path out = dir / ("run" + std::to_string(k));
    const DemoRun r = runDemo("--out '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    logs[k] = readText(out / "events.log");
    menuShots[k] = readText(out / "menu.png");
    fileDialogShots[k] = readText(out / "filedialog.png");
  }
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_FALSE(menuShots[0].empty());
  EXPECT_TRUE(menuShots[0] == menuShots[1]);
  // The file dialog shows the demo's own folder, whatever the output folder.
  EXPECT_FALSE(fileDialogShots[0].empty());
  EXPECT_TRUE(fileDialogShots[0] == fileDialogShots[1]);
  size_t layouts = 0;
  for (size_t at = logs[0].find("frame laid out at"); at != std::string::npos;
       at = logs[0].find("frame laid out at", at + 1))
    ++layouts;
  EXPECT_GE(layouts, 5u) << logs[0];
}

TEST_F(DemoTest, ScreenSizeAndDepthAreChosenOnTheCommandLine) {
  const DemoRun r = runDemo("--out '" + dir.string() + "' --screen 640x480x8");
  ASSERT_EQ(r.status, 0) << r.output;
  Image shot;
  ASSERT_TRUE(readPng(dir / "desktop.png", &shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
  // The demo fits the small screen: in pages, and the session went as planned.
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("the dialog did not")));
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("did not become idle")));
  EXPECT_THAT(readText(dir / "events.log"), HasSubstr("page More shapes"));
  EXPECT_TRUE(fs::exists(dir / "dialog.png"));
}

TEST_F(DemoTest, HelpListsTheOptionsAndBadArgumentsAreRefused) {
  const DemoRun help = runDemo("--help");
  EXPECT_EQ(help.status, 0);
  for (const char *option : {"--out DIR", "--screen WxH[xDEPTH]", "--trace MASK"})
    EXPECT_THAT(help.output, HasSubstr(option));
  for (const char *bad : {"--screen 640x", "--screen 640x480x12", "--trace lots", "--out", "--frobnicate"}) {
    const DemoRun r = runDemo(bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_THAT(r.output, HasSubstr("usage: awt-demo")) << bad;
  }
}

}  // namespace
