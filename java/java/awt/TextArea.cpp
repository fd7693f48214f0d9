// java.awt.TextArea: several lines of text in rows and columns, with
// insertText, appendText and replaceText. A line feed ends a line; a CR LF
// given in counts as one line end.
//
// Positions are clamped: below 0 to 0, past the end to the end, an end
// before its start to the start.
#include <algorithm>
#include <climits>
#include <string>

#include "java/awt/AwtSupport.hpp"
#include "java/awt/TextMetrics.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt;

HObject *peerOf(HObject *self) { return vm::get_ref(self, "peer"); }

// Returns true when the string was null and a NullPointerException is now pending; the caller must
// then return without touching the text.
bool refuseNull(HObject *s) {
  if (s != nullptr) return false;
  vm::throw_exception("java/lang/NullPointerException");
  return true;
}

// Edits the text field of a TextArea without a peer.
void editText(HObject *self, HObject *insert, int32_t start, int32_t end) {
  std::u16string text = vm::to_u16string(vm::get_ref(self, "text"));
  // Negative positions become 0 before the cast, since a negative number cast to size_t would turn
  // huge and land at the end. The upper bound brings appendText's INT_MAX down to the length of
  // the text.
  const size_t from = std::min<size_t>(static_cast<size_t>(std::max(start, 0)), text.size());
  // The end is held at or after the start, so the count to - from cannot wrap around. Replacing 1
  // to 3 of "hello" with "a" keeps "h" and "lo" and gives "halo".
  const size_t to = std::clamp<size_t>(static_cast<size_t>(std::max(end, 0)), from, text.size());
  text.replace(from, to - from, vm::to_u16string(insert));
  vm::set_ref(self, "text", vm::make_string(text));
}

void replaceText(HObject *self, HObject *str, int32_t start, int32_t end) {
  if (refuseNull(str)) return;
  // Only the lower bounds and the order are settled here. The length is not looked up: editText
  // limits the positions to it, and with a peer they are passed on as they are.
  start = std::max(start, 0);
  end = std::max(end, start);
  // With a peer the edit goes to the control alone and the text field stays as it was;
  // TextComponent's getText asks the peer, and its removeNotify copies the text back.
  if (HObject *peer = peerOf(self)) {
    vm::call(peer, "replaceText", "(Ljava/lang/String;II)V", str, start, end);
    return;
  }
  editText(self, str, start, end);
}

void insertText(HObject *self, HObject *str, int32_t pos) {
  if (refuseNull(str)) return;
  pos = std::max(pos, 0);
  if (HObject *peer = peerOf(self)) {
    vm::call(peer, "insertText", "(Ljava/lang/String;I)V", str, pos);
    return;
  }
  // An insertion is a replacement of the empty range at pos, so nothing is removed.
  editText(self, str, pos, pos);
}

// Text may be null, which the TextComponent constructor stores as an empty string. Negative rows
// or columns become 0, which sizeFor reads as not given.
void init(vm::Call &c, HObject *text, int32_t rows, int32_t columns) {
  c.call_super("<init>", "(Ljava/lang/String;)V", text);
  vm::set_int(c.self(), "rows", std::max(rows, 0));
  vm::set_int(c.self(), "cols", std::max(columns, 0));
}

HObject *sizeFor(vm::Call &c) {
  HObject *self = c.self();
  // Rows and columns fall back separately, so an area with 5 rows and 0 columns is sized for 5 by
  // 40. The fields keep their 0, and getRows and getColumns return it.
  const int32_t rows = vm::get_int(self, "rows") > 0 ? vm::get_int(self, "rows") : 10;
  const int32_t columns = vm::get_int(self, "cols") > 0 ? vm::get_int(self, "cols") : 40;
  const TextMetrics m = textMetricsOf(self);
  // With a character width of 7 and a line height of 14, the default 10 rows and 40 columns give 7
  // * 40 + 24 = 304 wide and 10 * 16 + 24 = 184 high. If the font could not be measured, the
  // result is still 24 by 44.
  return newDimension(m.charWidth * columns + 24, rows * (m.lineHeight + 2) + 24);
}

const vm::ClassRegistration textAreaClass([] {
  return vm::ClassBuilder("java/awt/TextArea")
      .extends("java/awt/TextComponent")
      .field("rows", "I")
      .field("cols", "I")
      .constructor("()V", [](vm::Call &c) { init(c, nullptr, 0, 0); })
      .constructor("(II)V", [](vm::Call &c) { init(c, nullptr, c.int_arg(0), c.int_arg(1)); })
      .constructor("(Ljava/lang/String;)V", [](vm::Call &c) { init(c, c.ref_arg(0), 0, 0); })
      .constructor("(Ljava/lang/String;II)V",
                   [](vm::Call &c) { init(c, c.ref_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("addNotify", kVoidSig,
              [](vm::Call &c) {
                HObject *self = c.self();
                if (peerOf(self) == nullptr) {
                  vm::construct("velk/awt/oryn/MTextAreaPeer", "(Ljava/awt/TextArea;)V", self);
                  // The field is cleared even though nothing was assigned here, so that no
                  // half-made peer is used by later edits; they go on working on the text field.
                  if (vm::exception_pending()) {
                    vm::set_ref(self, "peer", nullptr);
                    return;
                  }
                }
                c.call_super("addNotify", kVoidSig);
              })
      .method("getRows", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "rows"); })
      .method("getColumns", "()I", [](vm::Call &c) { return vm::get_int(c.self(), "cols"); })
      .method("insertText", "(Ljava/lang/String;I)V",
              [](vm::Call &c) { insertText(c.self(), c.ref_arg(0), c.int_arg(1)); })
      // At the end, wherever that is when the text arrives.
      .method("appendText", "(Ljava/lang/String;)V",
              [](vm::Call &c) { insertText(c.self(), c.ref_arg(0), INT_MAX); })
      .method("replaceText", "(Ljava/lang/String;II)V",
              [](vm::Call &c) { replaceText(c.self(), c.ref_arg(0), c.int_arg(1), c.int_arg(2)); })
      .method("preferredSize", kDimensionResultSig, sizeFor)
      .method("minimumSize", kDimensionResultSig, sizeFor);
});

}  // namespace
