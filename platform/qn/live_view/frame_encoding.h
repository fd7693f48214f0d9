// What the live view sends of the screen: changed rectangles gathered into
// few larger ones, each encoded as a PNG or as zlib-compressed RGB bytes,
// whichever is smaller, in base64 for the event stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qn::live_view {

// A rectangle in the page's coordinates: top-left pel, y downward.
struct PageRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  [[nodiscard]] int64_t area() const { return int64_t{width} * height; }
  friend bool operator==(const PageRect &, const PageRect &) = default;
};

// Merges rectangles that overlap or lie so close that one box costs fewer
// pels than the two apart, clipped to the screen; the whole screen once they
// cover most of it. Empty rectangles are dropped.
[[nodiscard]] std::vector<PageRect> coalesce(std::vector<PageRect> rects, int32_t screenWidth,
                                             int32_t screenHeight);

// The screen as every viewer shows it, in page orientation. Fresh pels are
// compared with it, so that only the pels that really changed are sent,
// however coarse the reports of changed rectangles are.
class ViewedScreen {
 public:
  [[nodiscard]] int32_t width() const { return width_; }
  [[nodiscard]] int32_t height() const { return height_; }
  // A new screen of these pels (top row first).
  void reset(int32_t width, int32_t height, std::vector<uint32_t> pels);
  // Takes the fresh pels of r (within the screen, top row first); answers
  // the rectangles within r whose pels differ from what the viewers show,
  // and keeps the fresh pels as what they will show.
  [[nodiscard]] std::vector<PageRect> update(const PageRect &r, const std::vector<uint32_t> &fresh);
  // The pels of r (within the screen), top row first.
  [[nodiscard]] std::vector<uint32_t> pels(const PageRect &r) const;

 private:
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> pels_;
};

enum class Encoding : char { Png = 'p', Zlib = 'z' };
struct EncodedRect {
  Encoding encoding = Encoding::Png;
  std::string bytes;
};
// Pels as 0x00RRGGBB, the top row first.
[[nodiscard]] EncodedRect encodeRect(const uint32_t *pels, int32_t width, int32_t height);
// The zlib form alone: RGB bytes, the top row first, deflated (RFC 1950).
[[nodiscard]] std::string zlibRgb(const uint32_t *pels, int32_t width, int32_t height);
// A PNG of 8-bit RGB (alpha false) or RGBA (alpha true, straight) pels given
// as 0xAARRGGBB, the top row first; empty on failure.
[[nodiscard]] std::string png(const uint32_t *pels, int32_t width, int32_t height, bool alpha);

[[nodiscard]] std::string base64(std::string_view bytes);

}  // namespace qn::live_view
