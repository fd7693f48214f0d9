// The Java objects the library reads and writes, as the VM lays them out:
// a handle's first word points at the fields, one word each in declaration
// order (int, boolean and char fields as sign- or zero-extended words,
// references as handles). A Java long takes two words, low word first, each
// holding 32 bits of it.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"

// The fields of the object behind a handle, as the record R.
template <class R>
inline R *unhandAs(HObject *h) {
  return static_cast<R *>(unhand(h));
}

// velk.awt.oryn.MComponentPeer, the base of every component peer.
typedef struct Classvelk_awt_oryn_MComponentPeer {
  HObject *target;  // the java.awt.Component
  intptr_t pData;   // address of the native record (ComponentData), 0 when none
  intptr_t pWinMsg;
  intptr_t updateX1;
  intptr_t updateY1;
  intptr_t updateX2;
  intptr_t updateY2;
} Classvelk_awt_oryn_MComponentPeer;

// java.awt.Component
typedef struct Classjava_awt_Component {
  HObject *peer;  // its MComponentPeer, null when it has none
  HObject *parent;
  intptr_t x;
  intptr_t y;
  intptr_t width;
  intptr_t height;
  HObject *foreground;  // java.awt.Color
  HObject *background;  // java.awt.Color
  HObject *font;        // java.awt.Font
  intptr_t visible;
  intptr_t enabled;
  intptr_t valid;
} Classjava_awt_Component;

// java.awt.Font
typedef struct Classjava_awt_Font {
  intptr_t pData;
  HObject *family;  // String
  HObject *name;    // String
  intptr_t style;
  intptr_t size;
} Classjava_awt_Font;

// java.awt.Color
typedef struct Classjava_awt_Color {
  intptr_t pData;
  intptr_t value;  // 0x00RRGGBB in the low 24 bits
} Classjava_awt_Color;

// java.lang.String
typedef struct Classjava_lang_String {
  HObject *value;  // char[]
  intptr_t offset;
  intptr_t count;
} Classjava_lang_String;

// java.awt.Event
typedef struct Classjava_awt_Event {
  intptr_t data;
  HObject *target;
  intptr_t whenLow;   // when (long): low 32 bits
  intptr_t whenHigh;  // when (long): high 32 bits
  intptr_t id;
  intptr_t x;
  intptr_t y;
  intptr_t key;
  intptr_t modifiers;
  intptr_t clickCount;
  HObject *arg;
  HObject *evt;  // next java.awt.Event
} Classjava_awt_Event;

// java.awt.Insets
typedef struct Classjava_awt_Insets {
  intptr_t top;
  intptr_t left;
  intptr_t bottom;
  intptr_t right;
} Classjava_awt_Insets;

// java.awt.Rectangle
typedef struct Classjava_awt_Rectangle {
  intptr_t x;
  intptr_t y;
  intptr_t width;
  intptr_t height;
} Classjava_awt_Rectangle;

// java.awt.image.IndexColorModel: ColorModel's pixel_bits, then its own.
typedef struct Classjava_awt_image_IndexColorModel {
  intptr_t pixel_bits;
  HObject *red;  // byte[], indexed by pixel value
  HObject *green;
  HObject *blue;
  HObject *alpha;  // byte[] or null (every entry opaque)
  intptr_t map_size;
  intptr_t transparent_index;  // -1 for none
} Classjava_awt_image_IndexColorModel;

// java.awt.image.DirectColorModel: ColorModel's pixel_bits, then each
// component's mask, its bit offset in the pixel and its size in bits.
typedef struct Classjava_awt_image_DirectColorModel {
  intptr_t pixel_bits;
  intptr_t red_mask;
  intptr_t green_mask;
  intptr_t blue_mask;
  intptr_t alpha_mask;
  intptr_t red_offset;
  intptr_t green_offset;
  intptr_t blue_offset;
  intptr_t alpha_offset;
  intptr_t red_bits;
  intptr_t green_bits;
  intptr_t blue_bits;
  intptr_t alpha_bits;
} Classjava_awt_image_DirectColorModel;
