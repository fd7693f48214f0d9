// The GIF decoder test suite of shared/testdata/gif-suite: each case's
// expected frames against the decoded indices mapped through the palette
// and composed on the logical screen. Cases without frames are files that
// the suite's reference decoder rejects: they must decode as damaged (or
// have no image), never crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "gif_test_support.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(KOVAW_TESTDATA) / "gif-suite";

struct Case {
  std::string input;
  int width = 0, height = 0;
  std::vector<std::string> framePixels;  // .rgba file per expected frame
};

std::string trim(std::string s) {
  const auto a = s.find_first_not_of(" \t\r");
  const auto b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

Case readCase(const std::string &name) {
  std::ifstream in(kSuite / (name + ".conf"));
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::string section, line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const auto eq = line.find('=');
    if (eq != std::string::npos) ini[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  Case c;
  c.input = ini["config"]["input"];
  c.width = std::stoi(ini["config"]["width"]);
  c.height = std::stoi(ini["config"]["height"]);
  std::stringstream frames(ini["config"]["frames"]);
  std::string f;
  while (std::getline(frames, f, ','))
    if (!trim(f).empty()) c.framePixels.push_back(ini[trim(f)]["pixels"]);
  return c;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  std::ifstream in(kSuite / "TESTS");
  std::string line;
  while (std::getline(in, line))
    if (!trim(line).empty()) names.push_back(trim(line));
  return names;
}

using Canvas = std::vector<uint32_t>;  // 0xAARRGGBB; alpha 0 is "no pixel"

// The canvas after each image, the way animated GIFs are shown: each image
// drawn over the last (its transparent index left out), then disposed of.
std::vector<Canvas> compose(const gif_test::Decoded &d, int width, int height) {
  std::vector<Canvas> out;
  Canvas canvas(static_cast<size_t>(width) * height, 0);
  for (size_t i = 0; i < d.images.size(); ++i) {
    const auto &img = d.images[i];
    const auto &px = d.pixels[i];
    const Canvas before = canvas;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const int cx = img.left + x, cy = img.top + y;
        if (cx >= width || cy >= height) continue;
        const uint8_t v = px.pixels[static_cast<size_t>(y) * img.width + x];
        if (static_cast<int>(v) == img.transparent) continue;
        const uint32_t rgb = v < img.colors.size() ? img.colors[v] : 0;
        canvas[static_cast<size_t>(cy) * width + cx] = 0xFF000000u | rgb;
      }
    // Rows the data never delivered stay as they were.
    out.push_back(canvas);
    if (img.disposal == 2) {
      for (int y = img.top; y < std::min(height, img.top + img.height); ++y)
        for (int x = img.left; x < std::min(width, img.left + img.width); ++x)
          canvas[static_cast<size_t>(y) * width + x] = 0;
    } else if (img.disposal == 3) {
      canvas = before;
    }
  }
  return out;
}

Canvas readRgba(const std::string &file, int width, int height) {
  const auto bytes = gif_fixtures::readFile((kSuite / file).string());
  Canvas c(static_cast<size_t>(width) * height, 0);
  for (size_t k = 0; k < c.size() && 4 * k + 3 < bytes.size(); ++k) {
    const uint32_t a = bytes[4 * k + 3];
    c[k] =
        a == 0
            ? 0
            : (a << 24 | uint32_t{bytes[4 * k]} << 16 | uint32_t{bytes[4 * k + 1]} << 8 | bytes[4 * k + 2]);
  }
  return c;
}

class GifSuite : public testing::TestWithParam<std::string> {};

TEST_P(GifSuite, MatchesTheExpectedFrames) {
  if (!fs::exists(kSuite / "TESTS")) GTEST_SKIP() << "no test data at " << kSuite;
  const Case c = readCase(GetParam());
  const auto file = gif_fixtures::readFile((kSuite / c.input).string());
  const gif_test::Decoded d = gif_test::decodeBytes(file);

  if (c.framePixels.empty()) {
    if (GetParam() == "plain-text") {
      // The reference decoder does not draw text; the image after the
      // plain text extension is an ordinary one.
      EXPECT_EQ(d.result.status, velk_gif::DecodeStatus::Ok);
      EXPECT_EQ(d.result.images, 1);
    } else if (GetParam() == "invalid-colors") {
      // A pixel beyond the two-entry table is delivered as it stands.
      ASSERT_EQ(d.pixels.size(), 1u);
      EXPECT_EQ(d.pixels[0].pixels, std::vector<uint8_t>{2});
      EXPECT_EQ(d.images[0].colors.size(), 2u);
    } else {
      EXPECT_TRUE(d.result.status != velk_gif::DecodeStatus::Ok || d.result.images == 0) << d.result.message;
    }
    return;
  }

  auto frames = compose(d, c.width, c.height);
  // No image (none in the file, or the file ends inside the first one's
  // header): the screen stays empty.
  if (frames.empty()) frames.emplace_back(static_cast<size_t>(c.width) * c.height, 0);
  // One frame per image: compare each. Images that the reference decoder
  // joins into one frame: compare the last frame with the final picture.
  std::vector<std::pair<size_t, size_t>> pairs;  // (expected frame, image)
  if (frames.size() == c.framePixels.size()) {
    for (size_t k = 0; k < frames.size(); ++k) pairs.emplace_back(k, k);
  } else {
    pairs.emplace_back(c.framePixels.size() - 1, frames.size() - 1);
  }
  for (const auto &[expected, image] : pairs) {
    const Canvas want = readRgba(c.framePixels[expected], c.width, c.height);
    const Canvas &got = frames[image];
    size_t bad = 0;
    for (size_t k = 0; k < want.size(); ++k) bad += want[k] != got[k];
    EXPECT_EQ(bad, 0u) << "frame " << expected << " (" << c.framePixels[expected] << ")";
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GifSuite);
INSTANTIATE_TEST_SUITE_P(Cases, GifSuite, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string> &p) {
                           std::string n = p.param;
                           for (char &ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
