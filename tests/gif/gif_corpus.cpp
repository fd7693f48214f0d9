#include "gif_corpus.hpp"

#include <stdexcept>

#include "gif_fixtures.hpp"

namespace gif_fixtures {

namespace {

std::string sizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

class Builder {
 public:
  std::vector<CorpusFile> files;

  void add(const std::string &name, const GifSpec &recipe) {
    auto bytes = encode(recipe);
    if (!bytes) throw std::runtime_error("giflib refused the corpus recipe " + name);
    files.push_back({name + ".gif", std::move(*bytes)});
  }
  void add(const std::string &name, const CodeStream &s) {
    files.push_back({name + ".gif", gifWithCodes(s)});
  }

  // One image under a global table of 2^bits colours.
  void single(const std::string &name, Indexed img, int bits, Frame extra = {}) {
    GifSpec s;
    s.globalBits = bits;
    extra.image = std::move(img);
    extra.bits = bits;
    s.frames.push_back(std::move(extra));
    add(name, s);
  }

  // One image written by the own encoder with a minimum code size of its
  // own choosing under a table of 2^tableBits colours.
  void ownEncoder(const std::string &name, const Indexed &img, int tableBits, int minCodeSize,
                  bool interlaced, TableFull whenFull = TableFull::Clear) {
    CodeStream s{.width = img.width,
                 .height = img.height,
                 .interlaced = interlaced,
                 .minCodeSize = minCodeSize,
                 .codes = lzwCodes(fileOrder(img, interlaced), minCodeSize, whenFull),
                 .tableBits = tableBits};
    add(name, s);
  }
};

}  // namespace

std::vector<CorpusFile> corpus() {
  Builder b;

  // Every global table size, so every minimum code size giflib writes (2-8).
  for (int bits = 1; bits <= 8; ++bits) {
    b.single("table" + std::to_string(1 << bits) + "_noise", noise(37, 29, bits, static_cast<uint32_t>(bits)),
             bits);
    // Runs of a few colours under the same table.
    Indexed runs = flat(90, 70, static_cast<uint32_t>(bits + 20));
    for (uint8_t &p : runs.pixels) p = static_cast<uint8_t>(p & ((1u << bits) - 1));
    b.single("table" + std::to_string(1 << bits) + "_runs", std::move(runs), bits);
  }

  // Sizes from one pel to large, most with odd widths; widths around 256.
  for (auto [w, h] : {std::pair{1, 1},
                      {1, 300},
                      {300, 1},
                      {2, 2},
                      {7, 13},
                      {13, 11},
                      {16, 16},
                      {31, 17},
                      {32, 32},
                      {255, 3},
                      {256, 2},
                      {257, 5},
                      {101, 75}})
    b.single("size_noise_" + sizeName(w, h), noise(w, h, 8, static_cast<uint32_t>(w * 7 + h)), 8);
  for (auto [w, h] : {std::pair{520, 668}, {640, 421}, {321, 240}})
    b.single("size_photo_" + sizeName(w, h), photographic(w, h, static_cast<uint32_t>(w)), 8);
  b.single("size_flat_640x480", flat(640, 480, 3), 8);
  // Long runs: strings up to the longest a full table holds.
  b.single("run_flat_2000x9", flat(2000, 9, 5), 8);
  b.single("run_one_colour_1000x100", Indexed{1000, 100, std::vector<uint8_t>(100000, 3)}, 2);

  // Interlaced images of every height that ends a pass early, and larger ones.
  for (int h = 1; h <= 9; ++h)
    b.single("interlaced_5x" + std::to_string(h), noise(5, h, 4, static_cast<uint32_t>(h)), 4,
             Frame{.interlaced = true});
  b.single("interlaced_17x17", noise(17, 17, 1, 17), 1, Frame{.interlaced = true});
  b.single("interlaced_photo_203x117", photographic(203, 117, 2), 8, Frame{.interlaced = true});
  b.single("interlaced_flat_333x250", flat(333, 250, 4), 8, Frame{.interlaced = true});

  // Transparency: first, last and middle index, on icons and a larger image.
  for (auto [bits, index] : {std::pair{1, 0}, {2, 3}, {4, 15}, {4, 7}, {8, 0}, {8, 255}})
    b.single("transparent" + std::to_string(index) + "_table" + std::to_string(1 << bits),
             noise(16, 16, bits, static_cast<uint32_t>(index + bits)), bits, Frame{.transparent = index});
  b.single("transparent_flat_200x150", flat(200, 150, 9), 8, Frame{.transparent = 255, .delay = 10});

  // Local tables, with and without a global one.
  for (int bits : {1, 3, 8}) {
    GifSpec s;
    s.globalBits = 0;
    s.frames.push_back(
        {.image = noise(40, 30, bits, static_cast<uint32_t>(bits + 40)), .bits = bits, .localTable = true});
    b.add("local" + std::to_string(1 << bits) + "_no_global", s);
  }
  {
    GifSpec s;
    s.globalBits = 2;
    s.frames.push_back({.image = photographic(60, 40, 8), .bits = 8, .localTable = true});
    b.add("local256_over_global4", s);
  }

  // GIF87a files: no extensions at all.
  for (int bits : {1, 4, 8}) {
    GifSpec s;
    s.version = GifVersion::Gif87a;
    s.globalBits = bits;
    s.frames.push_back({.image = flat(77, 33, static_cast<uint32_t>(bits)), .bits = bits});
    b.add("gif87a_table" + std::to_string(1 << bits), s);
  }

  // Extensions the decoder passes over: comments and an application block.
  {
    GifSpec s;
    s.globalBits = 4;
    s.comment = "a comment before the image";
    s.loopCount = 0;
    s.frames.push_back({.image = noise(20, 20, 4, 3), .bits = 4});
    b.add("extensions_comment_loop", s);
  }

  // Several images: a small animation of frames with their own tables, and a
  // long one of frames placed over a screen with transparency, every
  // disposal method, delays and some interlaced frames.
  b.add("animation_local_tables", animationWithLocalTables());
  {
    GifSpec s;
    s.globalBits = 8;
    s.screenWidth = 160;
    s.screenHeight = 105;
    s.loopCount = 0;
    s.frames.push_back({.image = photographic(160, 105, 11), .bits = 8, .delay = 4});
    for (int k = 1; k < 120; ++k) {
      const int w = 1 + (k * 37) % 61, h = 1 + (k * 23) % 43;
      const int left = (k * 13) % (160 - w + 1), top = (k * 7) % (105 - h + 1);
      s.frames.push_back({.image = k % 3 == 0 ? flat(w, h, static_cast<uint32_t>(k))
                                              : noise(w, h, 8, static_cast<uint32_t>(k)),
                          .left = left,
                          .top = top,
                          .interlaced = k % 10 == 0,
                          .bits = 8,
                          .transparent = k % 4 == 0 ? -1 : k % 256,
                          .delay = 4,
                          .disposal = k % 4});
    }
    b.add("animation_120_frames", s);
  }

  // Minimum code sizes larger than the table needs, as some editors write
  // (giflib always takes the table's), including 8 for a 4-colour icon.
  b.ownEncoder("codesize8_table4", noise(16, 16, 2, 5), 2, 8, false);
  b.ownEncoder("codesize5_table2", noise(23, 9, 1, 6), 1, 5, false);
  b.ownEncoder("codesize3_table2_interlaced", noise(11, 14, 1, 7), 1, 3, true);
  b.ownEncoder("codesize2_table2", noise(9, 9, 1, 8), 1, 2, false);
  // The own encoder filling its table several times over.
  b.ownEncoder("codesize8_table256_full", noise(190, 170, 8, 9), 8, 8, false);
  // The table kept once full, to the end of images far longer than the
  // stretch that filled it (the strings then lie far behind the rows).
  b.ownEncoder("deferred_clear_photo_400x300", photographic(400, 300, 12), 8, 8, false, TableFull::Keep);
  b.ownEncoder("deferred_clear_photo_interlaced_333x250", photographic(333, 250, 13), 8, 8, true,
               TableFull::Keep);
  b.ownEncoder("deferred_clear_flat_900x700", flat(900, 700, 14), 8, 8, false, TableFull::Keep);
  b.ownEncoder("deferred_clear_noise_4_colours_300x200", noise(300, 200, 2, 15), 2, 2, false,
               TableFull::Keep);
  return b.files;
}

}  // namespace gif_fixtures
