// The GIF decoder's view of the Java decoder object, and the outcome codes
// that parseImage leaves in it.
//
// velk.awt.image.GifImageDecoder (java/velk/awt/image/GifImageDecoder.cpp)
// declares its fields in exactly this order, one word each; the native reads
// `input` and writes `parseStatus`. Keep the two in step.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"
#include "velk/java_records.h"

typedef struct Classvelk_awt_image_GifImageDecoder {
  JavaField<HObject *> input;       // java.io.InputStream the file is read from
  JavaField<HObject *> model;       // java.awt.image.IndexColorModel of the current image
  JavaField<intptr_t> parseStatus;  // GIF_PARSE_*: how the last parseImage ended
} Classvelk_awt_image_GifImageDecoder;

// How the last parseImage ended, beyond its result word. The result alone
// cannot tell a complete image from one whose data ran out, and a decoder
// that is to say "damaged" needs to know.
enum {
  GIF_PARSE_COMPLETE = 0,       // every row was delivered
  GIF_PARSE_SHORT = 1,          // the data ended first (end code, terminator or end of stream)
  GIF_PARSE_BAD_CODE = 2,       // a code beyond the next free table entry
  GIF_PARSE_BAD_CODE_SIZE = 3,  // minimum code size outside 1..11: nothing was read
  GIF_PARSE_STOPPED = 4,        // sendPixels asked to stop, a Java exception, or bad buffers
};

// The smallest and largest minimum code size the decoder takes. GIF itself
// allows 2..8; 1 turns up for two-colour images, and 9..11 still leave room
// for table entries within 12-bit codes.
enum { GIF_MIN_CODE_SIZE_LOW = 1, GIF_MIN_CODE_SIZE_HIGH = 11 };
