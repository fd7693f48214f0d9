// The library's resources: the string table, the mouse pointers 201 (cross
// hair) and 202 (hand), and the frame icon 1 in four sizes, exported as the
// module's resource directory.
//
// Images are QN image sets (qn/qn.h): little-endian 32-bit words, pels as
// 0xAARRGGBB, rows from the bottom up. They are drawn here at compile time.
#include <array>
#include <cstddef>

#include "oryn/oryn.h"
#include "qn/qn.h"

namespace {

constexpr ULONG kClear = 0x00000000u;
constexpr ULONG kBlack = 0xFF000000u;
constexpr ULONG kWhite = 0xFFFFFFFFu;

template <ULONG W, ULONG H>
struct Image {
  ULONG cx = W, cy = H, xHotspot = 0, yHotspot = 0;
  ULONG argb[W * H] = {};
  // (x, y) from the bottom-left pel.
  constexpr void set(ULONG x, ULONG y, ULONG pel) {
    if (x < W && y < H) argb[y * W + x] = pel;
  }
};

template <class... Images>
struct ImageSet {
  ULONG magic = QN_IMAGESET_MAGIC;
  ULONG count = sizeof...(Images);
};

// ---- pointer 201: cross hair, hot spot in the centre ---------------------------

struct PointerSet : ImageSet<Image<32, 32>> {
  Image<32, 32> image;
};
static_assert(sizeof(PointerSet) == (2 + 4 + 32 * 32) * sizeof(ULONG), "image sets have no padding");

constexpr PointerSet crossHair() {
  PointerSet set{};
  Image<32, 32> &im = set.image;
  im.xHotspot = 16;
  im.yHotspot = 16;
  constexpr ULONG c = 16;
  for (ULONG i = 2; i <= 30; ++i) {
    if (i >= c - 2 && i <= c + 2) continue;  // open centre
    // Black lines with a white edge, visible on any background.
    im.set(c, i, kBlack);
    im.set(c - 1, i, kWhite);
    im.set(c + 1, i, kWhite);
    im.set(i, c, kBlack);
    im.set(i, c - 1, kWhite);
    im.set(i, c + 1, kWhite);
  }
  im.set(c, c, kBlack);
  return set;
}

// ---- pointer 202: hand, the index finger's tip is the hot spot -----------------

// Rows from the top; 'X' outline, 'o' fill, '.' clear.
constexpr const char *kHand[32] = {
    "................................", "................................",
    "................................", ".XXX............................",
    "XoooX...........................", "XoooX...........................",
    "XoooX...........................", "XoooX...........................",
    "XoooXXXX........................", "XoooXoooXXXX....................",
    "XoooXoooXoooXXXX................", "XoooXoooXoooXoooX...............",
    "XoooXoooXoooXoooX...............", "XoooooooooooooooX...............",
    "XoooooooooooooooX...............", "XoooooooooooooooX...............",
    ".XoooooooooooooX................", "..XoooooooooooX.................",
    "...XoooooooooX..................", "...XoooooooooX..................",
    "...XXXXXXXXXXX..................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};

constexpr bool rowsAre32Wide(const char *const (&rows)[32]) {
  for (const char *row : rows) {
    std::size_t n = 0;
    while (row[n] != '\0') ++n;
    if (n != 32) return false;
  }
  return true;
}
static_assert(rowsAre32Wide(kHand), "every row of the hand is 32 pels");

constexpr PointerSet hand() {
  PointerSet set{};
  Image<32, 32> &im = set.image;
  im.xHotspot = 2;
  im.yHotspot = 28;
  for (ULONG row = 0; row < 32; ++row)
    for (ULONG x = 0; x < 32; ++x) {
      const char c = kHand[row][x];
      im.set(x, 31 - row, c == 'X' ? kBlack : c == 'o' ? kWhite : kClear);
    }
  return set;
}

// ---- icon 1: a small window, in 16, 20, 32 and 40 pels ------------------------

template <ULONG N>
constexpr Image<N, N> windowIcon() {
  Image<N, N> im{};
  constexpr ULONG kBorder = 0xFF202830u;
  constexpr ULONG kTitle = 0xFF2F5FB8u;
  constexpr ULONG kBody = 0xFFF4F4F0u;
  constexpr ULONG kCup = 0xFFD07020u;
  const ULONG titleRows = N / 5 > 2 ? N / 5 : 2;
  for (ULONG y = 0; y < N; ++y)
    for (ULONG x = 0; x < N; ++x) {
      const bool edge = x == 0 || y == 0 || x == N - 1 || y == N - 1;
      im.set(x, y, edge ? kBorder : y >= N - 1 - titleRows ? kTitle : kBody);
    }
  // A square mark in the middle of the body.
  const ULONG side = N / 3;
  const ULONG x0 = (N - side) / 2;
  const ULONG y0 = (N - 1 - titleRows - side) / 2;
  for (ULONG y = y0; y < y0 + side; ++y)
    for (ULONG x = x0; x < x0 + side; ++x) im.set(x, y, kCup);
  return im;
}

struct IconSet : ImageSet<Image<16, 16>, Image<20, 20>, Image<32, 32>, Image<40, 40>> {
  Image<16, 16> i16 = windowIcon<16>();
  Image<20, 20> i20 = windowIcon<20>();
  Image<32, 32> i32 = windowIcon<32>();
  Image<40, 40> i40 = windowIcon<40>();
};

constexpr PointerSet kCrossHair = crossHair();
constexpr PointerSet kHandPointer = hand();
constexpr IconSet kFrameIcon{};

// ---- the string table ----------------------------------------------------------

// Code page 850; entry 100 is the default window title.
constexpr char kUntitled[] = "Untitled";
constexpr char kEmpty[] = "";

constexpr ORYN_RESOURCE kResources[] = {
    {RT_STRING, 100, kUntitled, sizeof kUntitled - 1},
    {RT_STRING, 200, kEmpty, 0},
    {RT_STRING, 300, kEmpty, 0},
    {RT_STRING, 400, kEmpty, 0},
    {RT_STRING, 500, kEmpty, 0},
    {RT_STRING, 600, kEmpty, 0},
    {RT_STRING, 700, kEmpty, 0},
    {RT_STRING, 800, kEmpty, 0},
    {RT_STRING, 900, kEmpty, 0},
    {RT_POINTER, 201, &kCrossHair, sizeof kCrossHair},
    {RT_POINTER, 202, &kHandPointer, sizeof kHandPointer},
    {RT_ICON, 1, &kFrameIcon, sizeof kFrameIcon},
};

}  // namespace

extern "C" __attribute__((visibility("default")))
const ORYN_RESOURCE_DIRECTORY OrynResourceDirectory = {sizeof kResources / sizeof kResources[0], kResources};
