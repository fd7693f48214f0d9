// velk.awt.image.GifImageDecoder: reads a GIF file from a java.io.InputStream
// and decodes every image through the native parseImage, handing the rows
// to a C++ consumer.
//
// The Java class (fields in this order, one word each; the native reads and
// writes the first three, see include/velk/gifdecoder.h):
//
//   input        Ljava/io/InputStream;         the stream the file is read from
//   model        Ljava/awt/image/ColorModel;   IndexColorModel of the current image
//   parseStatus  I                             how the last parseImage ended
//   pData        I                             the decode in progress (native address)
//   blockBuffer  [B                            256 bytes for the data sub-blocks
//   rowBuffer    [B                            one row of the widest image so far
//
// Methods: constructor "(Ljava/io/InputStream;)V"; "produceImage" "()V" reads
// the whole file (java/io/IOException when it cannot be decoded at all);
// "readBytes" "([BII)Z" and "sendPixels" "(II[B)I" for parseImage; the native
// "parseImage" "(IIII[B[B)Z".
//
// Memory stays bounded whatever the headers claim: one row buffer (grown by
// doubling, at most twice the widest image), the block buffer and one colour
// model that each image's table is written into.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kovai/kovai.h"

namespace velk_gif {

// The logical screen.
struct GifScreen {
  int width = 0;
  int height = 0;
  int background = 0;                  // index into the global table
  std::vector<uint32_t> globalColors;  // 0x00RRGGBB; empty when the file has none
};

struct GifImage {
  int index = 0;  // 0 for the file's first image
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int minCodeSize = 0;
  bool localColors = false;      // the image brings its own table
  std::vector<uint32_t> colors;  // the table in use, 0x00RRGGBB
  int transparent = -1;          // transparent index of its graphic control extension, -1 for none
  int delay = 0;                 // 1/100 s
  int disposal = 0;              // 0..7 as the extension gives it
  HObject *model = nullptr;      // the IndexColorModel parseImage runs with (valid until the next image)
};

// How an image's data ended.
enum class ImageEnd {
  Complete,     // every row delivered
  Short,        // the data ended first: the rows not delivered are missing
  BadCode,      // damaged data: decoding stopped at a code that stands for nothing
  BadCodeSize,  // a minimum code size outside 1..11: nothing decoded, and the file ends here
  Stopped,      // the consumer asked to stop, or a Java exception
};

const char *describe(ImageEnd end);

class GifConsumer {
 public:
  virtual ~GifConsumer() = default;
  virtual void screen(const GifScreen &) {}
  // False stops decoding before the image's data is read.
  virtual bool imageStart(const GifImage &) { return true; }
  // Row y (0 = the image's top row) in the order the file stores the rows
  // (interlaced images in their four passes). False stops decoding.
  virtual bool row(const GifImage &image, int y, std::span<const uint8_t> pixels) = 0;
  virtual void imageEnd(const GifImage &, ImageEnd, int rowsDelivered) {}
  virtual void comment(const std::string &) {}
};

enum class DecodeStatus {
  Ok,       // every image complete, trailer found
  Damaged,  // what could be decoded was delivered; message says what was wrong first
  Failed,   // nothing could be decoded: not a GIF, no header, a read error
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::Ok;
  std::string message;  // empty when Ok
  int images = 0;       // images started
};

// Decodes the stream (a java.io.InputStream) on the calling Java thread.
// Java exceptions raised by the stream end decoding and are cleared: their
// class and message end up in the result.
DecodeResult decodeGif(HObject *stream, GifConsumer &consumer);

// One decoder object for many files in turn: its buffers and colour model
// are kept, so that decoding file after file (a player, a fuzzer) does not
// make new objects, which the VM never collects.
class GifReader {
 public:
  GifReader();  // on a Java thread of a running VM
  DecodeResult decode(HObject *stream, GifConsumer &consumer);

 private:
  HObject *decoder_;
};

}  // namespace velk_gif
