// Our decoding against giflib's: files written by giflib's encoder over a
// range of sizes, depths and layouts, the corpus written at build time, and
// (in an optional run) the GIF files installed on the machine. For every
// file giflib accepts, every image's indices are equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "gif_corpus.hpp"

#include "gif_test_support.hpp"

namespace {

using gif_fixtures::Frame;
using gif_fixtures::GifSpec;

void expectSameAsGiflib(const std::vector<uint8_t> &file, const std::string &what) {
  const auto ref = gif_fixtures::decodeWithGiflib(file);
  const auto ours = gif_test::decodeBytes(file);
  if (!ref.accepted) return;  // nothing to compare with; decoding it must merely not fail hard
  ASSERT_EQ(ours.pixels.size(), ref.images.size()) << what << ": " << ours.result.message;
  for (size_t i = 0; i < ref.images.size(); ++i) {
    EXPECT_EQ(ours.pixels[i].width, ref.images[i].width) << what << " image " << i;
    EXPECT_EQ(ours.pixels[i].height, ref.images[i].height) << what << " image " << i;
    EXPECT_TRUE(ours.pixels[i].pixels == ref.images[i].pixels) << what << " image " << i;
    EXPECT_EQ(ours.ends[i], velk_gif::ImageEnd::Complete) << what << " image " << i;
  }
}

struct Generated {
  std::string name;
  GifSpec recipe;
};

std::vector<Generated> generated() {
  using gif_fixtures::flat;
  using gif_fixtures::noise;
  using gif_fixtures::photographic;
  std::vector<Generated> g;
  auto one = [](gif_fixtures::Indexed img, int bits, bool interlaced) {
    GifSpec s;
    s.globalBits = bits;
    s.frames.push_back(Frame{.image = std::move(img), .interlaced = interlaced, .bits = bits});
    return s;
  };
  for (int bits = 1; bits <= 8; ++bits)
    g.push_back({"noise" + std::to_string(bits), one(noise(37, 29, bits, bits), bits, false)});
  for (auto [w, h] : {std::pair{1, 1}, {1, 300}, {300, 1}, {7, 13}, {255, 3}, {256, 2}, {257, 5}})
    g.push_back({"noise_" + std::to_string(w) + "x" + std::to_string(h),
                 one(noise(w, h, 8, static_cast<uint32_t>(w * h)), 8, false)});
  g.push_back({"photo", one(photographic(320, 240, 1), 8, false)});
  g.push_back({"photo_interlaced", one(photographic(203, 117, 2), 8, true)});
  g.push_back({"flat", one(flat(400, 300, 3), 8, false)});
  g.push_back({"flat_interlaced", one(flat(61, 45, 4), 8, true)});
  g.push_back({"flat_wide_run", one(flat(2000, 9, 5), 8, false)});
  g.push_back({"animation", gif_fixtures::animationWithLocalTables()});
  return g;
}

TEST(GiflibComparison, FilesWrittenByGiflib) {
  for (const Generated &gen : generated()) {
    const auto file = gif_fixtures::encode(gen.recipe);
    ASSERT_TRUE(file.has_value()) << gen.name;
    const auto ref = gif_fixtures::decodeWithGiflib(*file);
    ASSERT_TRUE(ref.accepted) << gen.name;
    // giflib's own round trip gives the images we wrote.
    for (size_t i = 0; i < gen.recipe.frames.size(); ++i)
      ASSERT_TRUE(ref.images.at(i).pixels == gen.recipe.frames[i].image.pixels) << gen.name;
    expectSameAsGiflib(*file, gen.name);
  }
}

TEST(GiflibComparison, BuildTimeCorpus) {
  const std::filesystem::path dir = KOVAW_GIF_CORPUS;
  std::ifstream list(dir / gif_fixtures::kCorpusManifest);
  ASSERT_TRUE(list) << "no corpus list in " << dir << " (the build writes it)";
  std::vector<std::string> names;
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) names.push_back(name);
  // The files on disk are the corpus as the fixtures make it now.
  const auto made = gif_fixtures::corpus();
  ASSERT_EQ(names.size(), made.size()) << "the corpus in " << dir << " is stale: rebuild";
  size_t images = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    const auto bytes = gif_fixtures::readFile((dir / names[i]).string());
    ASSERT_EQ(names[i], made[i].name);
    ASSERT_TRUE(bytes == made[i].bytes) << names[i] << " is stale: rebuild";
    const auto ref = gif_fixtures::decodeWithGiflib(bytes);
    ASSERT_TRUE(ref.accepted) << names[i];
    images += ref.images.size();
    expectSameAsGiflib(bytes, names[i]);
  }
  RecordProperty("files", static_cast<int>(names.size()));
  RecordProperty("images", static_cast<int>(images));
}

// The optional extra run: KOVAW_GIF_SEARCH_DIRS names folders (separated by
// colons) whose GIF files are compared too, at most 300 distinct ones.
TEST(GiflibComparison, InstalledGifFiles) {
  const char *dirs = std::getenv("KOVAW_GIF_SEARCH_DIRS");
  if (dirs == nullptr || *dirs == '\0')
    GTEST_SKIP()
        << "set KOVAW_GIF_SEARCH_DIRS (for example /usr/share:/usr/lib) to compare installed GIF files";
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::stringstream folders(dirs);
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".gif" && it->is_regular_file(ec)) paths.push_back(it->path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::set<std::vector<uint8_t>> seen;
  int compared = 0;
  for (const fs::path &path : paths) {
    if (compared == 300) break;
    const auto bytes = gif_fixtures::readFile(path.string());
    if (bytes.empty() || !seen.insert(bytes).second)
      continue;  // the same file installed twice is compared once
    expectSameAsGiflib(bytes, path.string());
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no GIF files under " << dirs;
  RecordProperty("files", compared);
}

}  // namespace
