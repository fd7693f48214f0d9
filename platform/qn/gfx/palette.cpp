/*
 * Fills the 256 palette entries and turns an RGB value into an index. The constructor lays down
 * the colours and hashes them into the exact table; a lookup probes that table first and falls
 * back on the nearest-colour table, built on the first miss. Entries and exact keys stay fixed
 * after construction, so only the lazy table needs synchronising.
 */
#include "palette.h"

namespace qn::gfx {

namespace {

// Index order of the classic colours; the CLR_ constants of qn_gpi.h for
// indexes 0..15 name these same entries.
constexpr uint32_t kClassic[16] = {
    0x000000,  // 0  black
    0x000080,  // 1  dark blue
    0x008000,  // 2  dark green
    0x008080,  // 3  dark cyan
    0x800000,  // 4  dark red
    0x800080,  // 5  dark pink
    0x808000,  // 6  brown
    0xC0C0C0,  // 7  pale grey
    0x808080,  // 8  dark grey
    0x0000FF,  // 9  blue
    0x00FF00,  // 10 green
    0x00FFFF,  // 11 cyan
    0xFF0000,  // 12 red
    0xFF00FF,  // 13 pink
    0xFFFF00,  // 14 yellow
    0xFFFFFF,  // 15 white
};

// The product wraps modulo 2^32 and its top nine bits remain, giving a slot in 0..511.
uint32_t hashSlot(uint32_t rgb) { return (rgb * 2654435761u) >> 23; }  // 9 bits

uint32_t distance(uint32_t a, uint32_t b) {
  int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

}  // namespace

const Palette &Palette::standard() {
  static const Palette palette;
  return palette;
}

Palette::Palette() {
  int n = 0;
  for (uint32_t c : kClassic) entries_[n++] = c;
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t g = 0; g < 6; ++g)
      for (uint32_t b = 0; b < 6; ++b) {
        bool corner = (r == 0 || r == 5) && (g == 0 || g == 5) && (b == 0 || b == 5);
        if (!corner) entries_[n++] = (r * 51) << 16 | (g * 51) << 8 | (b * 51);
      }
  for (uint32_t i = 0; i < 32; ++i) {
    uint32_t v = 2 + 8 * i;
    entries_[n++] = v << 16 | v << 8 | v;
  }
  // Going upwards and leaving an equal key in place lets the lowest index win. At most 256 of the
  // 512 slots fill, so a probe for a missing colour ends at an empty one.
  for (int i = 0; i < 256; ++i) {
    uint32_t key = entries_[i] + 1;
    uint32_t slot = hashSlot(entries_[i]);
    while (exactKeys_[slot] != 0 && exactKeys_[slot] != key) slot = (slot + 1) & 511;
    if (exactKeys_[slot] == 0) {
      exactKeys_[slot] = key;
      exactValues_[slot] = static_cast<uint8_t>(i);
    }
  }
}

void Palette::buildNearestTable() const {
  std::call_once(nearestOnce_, [this] {
    for (uint32_t q = 0; q < 32768; ++q) {
      uint32_t r = (q >> 10) & 31, g = (q >> 5) & 31, b = q & 31;
      // Repeats the top bits below so the full range is reached: 31 becomes 255, 16 becomes 132.
      uint32_t rgb = (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
      nearest_[q] = nearestByFullSearch(rgb);
    }
    // Pairs with the acquire load in indexOf: a thread that reads true also sees the filled table.
    nearestBuilt_.store(true, std::memory_order_release);
  });
}

uint8_t Palette::nearestByFullSearch(uint32_t rgb) const {
  rgb &= 0xFFFFFF;
  uint32_t best = ~0u;
  uint8_t bestIndex = 0;
  for (int i = 0; i < 256; ++i) {
    uint32_t d = distance(rgb, entries_[i]);
    if (d < best) {
      best = d;
      bestIndex = static_cast<uint8_t>(i);
    }
  }
  return bestIndex;
}

uint8_t Palette::indexOf(uint32_t rgb) const {
  rgb &= 0xFFFFFF;
  uint32_t key = rgb + 1;
  for (uint32_t slot = hashSlot(rgb);; slot = (slot + 1) & 511) {
    if (exactKeys_[slot] == key) return exactValues_[slot];
    if (exactKeys_[slot] == 0) break;
  }
  if (!nearestBuilt_.load(std::memory_order_acquire)) buildNearestTable();
  // Colours alike in these bits share one answer, which can differ from the full search: 0x030303
  // lands in cell 0 and gives index 0, where nearestByFullSearch gives 224.
  uint32_t q = ((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31);
  return nearest_[q];
}

}  // namespace qn::gfx
