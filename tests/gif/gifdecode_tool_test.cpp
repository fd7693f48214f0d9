// The gifdecode tool as a user runs it: its PGM files, its messages and exit
// status, and its memory on a file that claims a huge image.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gif_test_support.hpp"

namespace {

namespace fs = std::filesystem;

// What one run of the tool leaves behind. A status of -1 means the child did not exit by itself,
// for example because a signal killed it.
struct Run {
  int status = -1;
  std::string output;  // stdout and stderr
  long maxRssKb = 0;
};

// Runs the tool as a child process without a shell, so paths need no quoting, and blocks until it
// ends. The log's name is built before the fork, so parent and child agree on it, and the process
// id in it keeps test processes running side by side apart.
Run runTool(const std::vector<std::string> &args) {
  const fs::path log = fs::temp_directory_path() / ("gifdecode_" + std::to_string(getpid()) + ".log");
  Run r;
  const pid_t pid = fork();
  if (pid == 0) {
    std::FILE *f = std::freopen(log.c_str(), "w", stdout);
    // Descriptor 2 becomes a duplicate of the redirected stdout, so both streams share one file
    // offset and neither overwrites the other's text. The child leaves with _exit, which does not
    // flush stdio buffers copied from the parent or run its exit handlers.
    if (f == nullptr || dup2(fileno(stdout), 2) < 0) _exit(127);
    // The array holds pointers into args, which stays alive up to execv; execv needs the closing
    // null pointer to find the end.
    std::vector<char *> argv{const_cast<char *>(GIFDECODE_PATH)};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(GIFDECODE_PATH, argv.data());
    // Reached only if execv failed. The tests expect 0, 1 or 2, so 127 cannot pass for an answer
    // of the tool.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child. RUSAGE_CHILDREN would give the largest of all
  // children so far, which would spoil the comparison of two runs' memory.
  wait4(pid, &status, 0, &usage);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.maxRssKb = usage.ru_maxrss;
  std::ifstream in(log);
  r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  fs::remove(log);
  return r;
}

// Gives each test a fresh directory for its input and the tool's output. It is removed afterwards,
// because the tool names its files by image number and a 0.pgm left by one test could satisfy the
// next.
class GifdecodeTool : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gifdecode_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string &name, const std::vector<uint8_t> &bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the tool opens it.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::vector<uint8_t> pgmPixels(const std::string &name, std::string *header) {
    auto bytes = gif_fixtures::readFile((dir_ / name).string());
    // The header is three lines, and pos ends just past the third newline: 3 + 6 + 4 = 13 for
    // "P5\n50 40\n255\n". Counting stops there, so a pixel of value 10 is not taken for a line
    // end.
    size_t pos = 0;
    for (int lines = 0; lines < 3 && pos < bytes.size(); ++pos)
      if (bytes[pos] == '\n') ++lines;
    header->assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(pos));
    return {bytes.begin() + static_cast<ptrdiff_t>(pos), bytes.end()};
  }
  fs::path dir_;
};

TEST_F(GifdecodeTool, WritesEachImageAsAPgmOfItsIndices) {
  gif_fixtures::GifSpec s;
  // The interlaced frame must come out in top-to-bottom order, and the second frame in its own 20
  // x 30 size in spite of its left offset.
  s.frames.push_back({.image = gif_fixtures::photographic(50, 40, 3), .interlaced = true});
  s.frames.push_back({.image = gif_fixtures::flat(20, 30, 4), .left = 2});
  const auto file = write("in.gif", gif_fixtures::encode(s).value());
  const auto r = runTool({file, dir_.string(), "--png", (dir_ / "first.png").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  std::string header;
  EXPECT_EQ(pgmPixels("0.pgm", &header), s.frames[0].image.pixels);
  EXPECT_EQ(header, "P5\n50 40\n255\n");
  EXPECT_EQ(pgmPixels("1.pgm", &header), s.frames[1].image.pixels);
  EXPECT_EQ(header, "P5\n20 30\n255\n");
  const auto png = gif_fixtures::readFile((dir_ / "first.png").string());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
}

// The PNG shows the first image in the colours of its table, its
// transparent index transparent.
TEST_F(GifdecodeTool, ThePngShowsTheFirstImageInItsColours) {
  gif_fixtures::GifSpec s;
  s.globalBits = 3;
  s.frames.push_back({.image = gif_fixtures::noise(9, 7, 3, 5), .bits = 3, .transparent = 2});
  const auto file = write("colours.gif", gif_fixtures::encode(s).value());
  const std::string out = (dir_ / "colours.png").string();
  const auto r = runTool({file, dir_.string(), "--png", out});
  ASSERT_EQ(r.status, 0) << r.output;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, out.c_str()));
  // The format is set between the two calls: the first fills in the file's own, and both
  // PNG_IMAGE_SIZE and the second go by this field. RGBA takes 4 bytes a pixel, here 9 * 7 * 4 =
  // 252.
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, 9u);
  ASSERT_EQ(image.height, 7u);
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  const std::vector<uint32_t> colours = gif_fixtures::palette(3);
  const std::vector<uint8_t> &indices = s.frames[0].image.pixels;
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint8_t *p = &rgba[4 * i];
    const uint32_t rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    EXPECT_EQ(p[3], indices[i] == 2 ? 0 : 255) << i;
    // A transparent pixel is checked by its alpha alone, since its colour is not seen.
    if (indices[i] != 2) {
      EXPECT_EQ(rgb, colours[indices[i]]) << i;
    }
  }
}

// The three failures share status 1, so the messages tell them apart. Status 2 is what the other
// tests expect for damaged images.
TEST_F(GifdecodeTool, MissingFileAndNotAGif) {
  auto r = runTool({(dir_ / "missing.gif").string(), dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("missing.gif"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("cannot open"), std::string::npos) << r.output;
  const auto text = write("text.gif", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
  r = runTool({text, dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("text.gif: not a GIF file"), std::string::npos) << r.output;
  r = runTool({text});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("usage"), std::string::npos) << r.output;
}

TEST_F(GifdecodeTool, DamagedImageWritesWhatWasDecodedAndSaysSo) {
  gif_fixtures::CodeStream s{.width = 3, .height = 3, .minCodeSize = 2, .codes = {4, 1, 2, 3, 3, 2}};
  s.terminator = false;
  s.trailer = false;
  const auto file = write("cut.gif", gif_fixtures::gifWithCodes(s));
  const auto r = runTool({file, dir_.string()});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("damaged"), std::string::npos) << r.output;
  std::string header;
  // Five of nine pixels were decoded. The file keeps the claimed 3 x 3 size, with 0 for the end of
  // the second row and for the whole third.
  EXPECT_EQ(pgmPixels("0.pgm", &header), (std::vector<uint8_t>{1, 2, 3, 3, 2, 0, 0, 0, 0}));
}

TEST_F(GifdecodeTool, MemoryStaysBoundedWhateverTheHeaderClaims) {
  // 65535 x 65535 pels claimed, 3 pixels of data: the PGM is sparse, and the
  // tool's peak memory is that of a small run.
  const auto huge =
      write("huge.gif", gif_fixtures::gifWithCodes(
                            {.width = 65535, .height = 65535, .minCodeSize = 2, .codes = {4, 1, 2, 3, 5}}));
  const auto small = write(
      "small.gif",
      gif_fixtures::gifWithCodes({.width = 3, .height = 1, .minCodeSize = 2, .codes = {4, 1, 2, 3, 5}}));
  // The small run comes first as the baseline. Both runs write 0.pgm, so the size checked below is
  // that of the huge one.
  const auto rs = runTool({small, dir_.string()});
  ASSERT_EQ(rs.status, 0) << rs.output;
  const auto rh = runTool({huge, dir_.string()});
  EXPECT_EQ(rh.status, 2) << rh.output;
  EXPECT_EQ(fs::file_size(dir_ / "0.pgm"),
            std::string("P5\n65535 65535\n255\n").size() + 65535ull * 65535ull);
  // A 65535-pel row buffer (twice, at most) is all the claim may cost.
  EXPECT_LT(rh.maxRssKb, rs.maxRssKb + 2 * 1024) << "small " << rs.maxRssKb << " KiB";
  RecordProperty("peak_rss_kib_huge", static_cast<int>(rh.maxRssKb));
  RecordProperty("peak_rss_kib_small", static_cast<int>(rs.maxRssKb));
}

// The PNG covers what was decoded, not what the header claims: its rows,
// and so its time and size, follow the input.
uint32_t pngHeight(const std::vector<uint8_t> &png) {
  // The signature (8), IHDR's length and type (8), its width (4), then the height.
  if (png.size() < 24) return 0;
  return uint32_t{png[20]} << 24 | uint32_t{png[21]} << 16 | uint32_t{png[22]} << 8 | png[23];
}

// Three pixels reach only into the first of 40000 rows, and a row begun counts as decoded, so the
// height is 1 and not 0.
TEST_F(GifdecodeTool, ThePngHasOnlyTheRowsDecoded) {
  const auto claim =
      write("claim.gif", gif_fixtures::gifWithCodes(
                             {.width = 100, .height = 40000, .minCodeSize = 2, .codes = {4, 1, 2, 3, 5}}));
  const fs::path png = dir_ / "claim.png";
  const auto r = runTool({claim, dir_.string(), "--png", png.string()});
  EXPECT_EQ(r.status, 2) << r.output;
  ASSERT_TRUE(fs::exists(png)) << r.output;
  EXPECT_EQ(pngHeight(gif_fixtures::readFile(png.string())), 1u);
}

// The stream is a clear code and an end code with no pixel between them, so there is not even a
// partial row to show.
TEST_F(GifdecodeTool, NoRowDecodedWritesNoPngAndSaysSo) {
  const auto none =
      write("none.gif",
            gif_fixtures::gifWithCodes({.width = 100, .height = 40000, .minCodeSize = 2, .codes = {4, 5}}));
  const fs::path png = dir_ / "none.png";
  const auto r = runTool({none, dir_.string(), "--png", png.string()});
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("no row decoded"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(png));
}

}  // namespace
