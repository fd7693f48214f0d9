// Helpers of the GIF tests: decoding bytes through the Java-side decoder
// into whole images, and a harness around the native parseImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif_fixtures.hpp"
#include "kovai/vm.hpp"
#include "velk/awt/image/GifImageDecoder.hpp"

namespace gif_test {

// Everything a decode delivered.
struct Decoded {
  velk_gif::DecodeResult result;
  velk_gif::GifScreen screen;
  std::vector<velk_gif::GifImage> images;     // as started
  std::vector<gif_fixtures::Indexed> pixels;  // rows put in place; missing rows 0
  std::vector<std::vector<int>> rowOrder;     // y of each delivered row
  std::vector<velk_gif::ImageEnd> ends;
  std::vector<std::string> comments;
};

// Decodes the bytes from a ByteArrayInputStream.
Decoded decodeBytes(const std::vector<uint8_t> &file);

// test/ParseHarness: a GifImageDecoder whose sendPixels records each row
// and answers `answer` (or raises after `throwAfterRows` rows), reading
// from a ByteArrayInputStream over `data`.
struct ParseRun {
  long result = -1;
  int status = -1;
  std::vector<int> ys;
  std::vector<std::vector<uint8_t>> rows;
  std::string exception;            // class of the exception left pending, cleared
  int bytesLeft = -1;               // unread bytes of the stream afterwards
  std::vector<int> bytesLeftAtRow;  // unread bytes of the stream at each sendPixels
};
struct ParseCall {
  int width = 1, height = 1, interlaced = 0, minCodeSize = 2;
  std::vector<uint8_t> data;  // the sub-blocks
  int answer = 1;
  int throwAfterRows = -1;
  bool nullBlockBuffer = false;
  bool nullRowBuffer = false;
  int failReadAfter = -1;  // the stream's read()I raises IOException after this many bytes
};
ParseRun parse(const ParseCall &call);

}  // namespace gif_test
