// The Java objects the library reads and writes, as the VM lays them out:
// a handle's first word points at the fields, one word each in declaration
// order (int, boolean and char fields as sign- or zero-extended words,
// references as handles). A Java long takes two words, low word first, each
// holding 32 bits of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "kovai/kovai.h"

// One field of a Java object as the library maps it. Java threads, the
// server thread and the callback thread read and write the same fields;
// each access is one atomic word access, as a VM's own word-sized field
// accesses are, so a field written meanwhile is read whole. A value field
// orders nothing else: what must happen before or after is ordered by the
// server lock or the queues. A reference field publishes the object it
// names (acquire and release), as the VM's own reference fields do.
template <class T>
class JavaField {
  static constexpr std::memory_order kLoad =
      std::is_pointer_v<T> ? std::memory_order_acquire : std::memory_order_relaxed;
  static constexpr std::memory_order kStore =
      std::is_pointer_v<T> ? std::memory_order_release : std::memory_order_relaxed;

 public:
  operator T() const { return std::atomic_ref<T>(const_cast<T &>(v_)).load(kLoad); }
  T load() const { return *this; }
  JavaField &operator=(T v) {
    std::atomic_ref<T>(v_).store(v, kStore);
    return *this;
  }
  JavaField &operator=(const JavaField &other) { return *this = other.load(); }
  // The field's own word, for code that hands its address on.
  T *address() { return &v_; }

 private:
  T v_;
};
static_assert(sizeof(JavaField<intptr_t>) == sizeof(intptr_t) &&
              sizeof(JavaField<HObject *>) == sizeof(HObject *));

// The fields of the object behind a handle, as the record R.
template <class R>
inline R *unhandAs(HObject *h) {
  return static_cast<R *>(unhand(h));
}

// velk.awt.oryn.MComponentPeer, the base of every component peer.
typedef struct Classvelk_awt_oryn_MComponentPeer {
  JavaField<HObject *> target;  // the java.awt.Component
  JavaField<intptr_t> pData;    // address of the native record (ComponentData), 0 when none
  JavaField<intptr_t> pWinMsg;
  JavaField<intptr_t> updateX1;
  JavaField<intptr_t> updateY1;
  JavaField<intptr_t> updateX2;
  JavaField<intptr_t> updateY2;
} Classvelk_awt_oryn_MComponentPeer;

// java.awt.Component
typedef struct Classjava_awt_Component {
  JavaField<HObject *> peer;  // its MComponentPeer, null when it has none
  JavaField<HObject *> parent;
  JavaField<intptr_t> x;
  JavaField<intptr_t> y;
  JavaField<intptr_t> width;
  JavaField<intptr_t> height;
  JavaField<HObject *> foreground;  // java.awt.Color
  JavaField<HObject *> background;  // java.awt.Color
  JavaField<HObject *> font;        // java.awt.Font
  JavaField<intptr_t> visible;
  JavaField<intptr_t> enabled;
  JavaField<intptr_t> valid;
} Classjava_awt_Component;

// java.awt.Font
typedef struct Classjava_awt_Font {
  JavaField<intptr_t> pData;
  JavaField<HObject *> family;  // String
  JavaField<HObject *> name;    // String
  JavaField<intptr_t> style;
  JavaField<intptr_t> size;
} Classjava_awt_Font;

// java.awt.Color
typedef struct Classjava_awt_Color {
  JavaField<intptr_t> pData;
  JavaField<intptr_t> value;  // 0x00RRGGBB in the low 24 bits
} Classjava_awt_Color;

// java.lang.String
typedef struct Classjava_lang_String {
  JavaField<HObject *> value;  // char[]
  JavaField<intptr_t> offset;
  JavaField<intptr_t> count;
} Classjava_lang_String;

// java.awt.Event
typedef struct Classjava_awt_Event {
  JavaField<intptr_t> data;
  JavaField<HObject *> target;
  JavaField<intptr_t> whenLow;   // when (long): low 32 bits
  JavaField<intptr_t> whenHigh;  // when (long): high 32 bits
  JavaField<intptr_t> id;
  JavaField<intptr_t> x;
  JavaField<intptr_t> y;
  JavaField<intptr_t> key;
  JavaField<intptr_t> modifiers;
  JavaField<intptr_t> clickCount;
  JavaField<HObject *> arg;
  JavaField<HObject *> evt;  // next java.awt.Event
} Classjava_awt_Event;

// java.awt.Insets
typedef struct Classjava_awt_Insets {
  JavaField<intptr_t> top;
  JavaField<intptr_t> left;
  JavaField<intptr_t> bottom;
  JavaField<intptr_t> right;
} Classjava_awt_Insets;

// java.awt.Rectangle
typedef struct Classjava_awt_Rectangle {
  JavaField<intptr_t> x;
  JavaField<intptr_t> y;
  JavaField<intptr_t> width;
  JavaField<intptr_t> height;
} Classjava_awt_Rectangle;

// java.awt.Scrollbar: the Component's fields, then its own.
typedef struct Classjava_awt_Scrollbar {
  Classjava_awt_Component component;
  JavaField<intptr_t> value;
  JavaField<intptr_t> maximum;
  JavaField<intptr_t> minimum;
  JavaField<intptr_t> sVisible;
  JavaField<intptr_t> orientation;  // HORIZONTAL 0, VERTICAL 1
  JavaField<intptr_t> lineIncrement;
  JavaField<intptr_t> pageIncrement;
} Classjava_awt_Scrollbar;

// java.awt.Choice: the Component's fields, then its own.
typedef struct Classjava_awt_Choice {
  Classjava_awt_Component component;
  JavaField<HObject *> pItems;  // java.util.Vector of the item strings
  JavaField<intptr_t> selectedIndex;
} Classjava_awt_Choice;

// java.awt.image.IndexColorModel: ColorModel's pixel_bits, then its own.
typedef struct Classjava_awt_image_IndexColorModel {
  JavaField<intptr_t> pixel_bits;
  JavaField<HObject *> red;  // byte[], indexed by pixel value
  JavaField<HObject *> green;
  JavaField<HObject *> blue;
  JavaField<HObject *> alpha;  // byte[] or null (every entry opaque)
  JavaField<intptr_t> map_size;
  JavaField<intptr_t> transparent_index;  // -1 for none
} Classjava_awt_image_IndexColorModel;

// java.awt.image.DirectColorModel: ColorModel's pixel_bits, then each
// component's mask, its bit offset in the pixel and its size in bits.
typedef struct Classjava_awt_image_DirectColorModel {
  JavaField<intptr_t> pixel_bits;
  JavaField<intptr_t> red_mask;
  JavaField<intptr_t> green_mask;
  JavaField<intptr_t> blue_mask;
  JavaField<intptr_t> alpha_mask;
  JavaField<intptr_t> red_offset;
  JavaField<intptr_t> green_offset;
  JavaField<intptr_t> blue_offset;
  JavaField<intptr_t> alpha_offset;
  JavaField<intptr_t> red_bits;
  JavaField<intptr_t> green_bits;
  JavaField<intptr_t> blue_bits;
  JavaField<intptr_t> alpha_bits;
} Classjava_awt_image_DirectColorModel;
