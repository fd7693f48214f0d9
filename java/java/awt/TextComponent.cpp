// java.awt.TextComponent: the text, editability and selection that
// TextField and TextArea share. With a peer the control holds the truth and
// the fields are what it had when the peer went (removeNotify keeps them).
//
// Positions given to select are clamped into the text: start to 0..length,
// end to start..length.
#include <algorithm>

#include "java/awt/AwtSupport.hpp"
#include "kovai/vm.hpp"

namespace {

using namespace java::awt;

HObject *peerOf(HObject *self) { return vm::get_ref(self, "peer"); }

// Without a peer the result is not null unless the string cannot be made, as a null field reads as
// empty text. With a peer it is whatever the call returned, so callers must be ready for null or a
// pending exception.
HObject *textOf(HObject *self) {
  if (HObject *peer = peerOf(self)) return vm::call(peer, "getText", "()Ljava/lang/String;").as_ref();
  HObject *text = vm::get_ref(self, "text");
  return text != nullptr ? text : vm::make_string("");
}

// The count is in UTF-16 units, the same units as the selection positions. Null counts as 0, so a
// failed getText can be passed straight in.
int32_t lengthOf(HObject *text) { return text != nullptr ? vm::get_int(text, "count") : 0; }

// Asks the peer when there is one, as the user may have moved the selection since the fields were
// last written.
int32_t selection(HObject *self, const char *peerMethod, const char *field) {
  if (HObject *peer = peerOf(self)) return vm::call(peer, peerMethod, "()I").as_int();
  return vm::get_int(self, field);
}

void select(HObject *self, int32_t start, int32_t end) {
  const int32_t length = lengthOf(textOf(self));
  // Reading the text may have called the peer; if that threw, the length means nothing, so the old
  // selection is kept.
  if (vm::exception_pending()) return;
  // The start is settled first because it is the lower bound for the end. In a text of length 5,
  // select(3, 1) becomes 3 to 3, and select(-2, 99) becomes 0 to 5.
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  // The fields are written with or without a peer, and the peer is given the same clamped
  // positions.
  vm::set_int(self, "selStart", start);
  vm::set_int(self, "selEnd", end);
  if (HObject *peer = peerOf(self)) vm::call(peer, "select", "(II)V", start, end);
}

const vm::ClassRegistration textComponentClass([] {
  return vm::ClassBuilder("java/awt/TextComponent")
      .extends("java/awt/Component")
      .field("text", "Ljava/lang/String;")
      .field("editable", "Z")
      .field("selStart", "I")
      .field("selEnd", "I")
      .constructor("(Ljava/lang/String;)V",
                   [](vm::Call &c) {
                     c.call_super("<init>", kVoidSig);
                     HObject *text = c.ref_arg(0);
                     // Subclass constructors that take no text pass null here; storing an empty
                     // string lets them share this constructor.
                     vm::set_ref(c.self(), "text", text != nullptr ? text : vm::make_string(""));
                     vm::set_bool(c.self(), "editable", true);
                   })
      .method("getText", "()Ljava/lang/String;", [](vm::Call &c) { return textOf(c.self()); })
      .method("setText", "(Ljava/lang/String;)V",
              [](vm::Call &c) {
                HObject *self = c.self();
                HObject *text = c.ref_arg(0);
                // Null is refused before anything changes, unlike in the constructor, where it
                // stands for empty text.
                if (text == nullptr) {
                  vm::throw_exception("java/lang/NullPointerException");
                  return;
                }
                // The selection fields are not adjusted to the new text, so they may point past
                // its end; getSelectedText allows for that.
                vm::set_ref(self, "text", text);
                if (HObject *peer = peerOf(self)) vm::call(peer, "setText", "(Ljava/lang/String;)V", text);
              })
      .method("getSelectedText", "()Ljava/lang/String;",
              [](vm::Call &c) -> HObject * {
                HObject *self = c.self();
                HObject *text = textOf(self);
                // Null comes only from the peer branch of textOf or a failed allocation; there is
                // nothing to cut from.
                if (text == nullptr) return nullptr;
                const int32_t length = lengthOf(text);
                // Clamped again because the text may have become shorter since the selection was
                // stored, and substr throws a C++ exception for a start past the end. Without a
                // peer, select(2, 5) followed by setText("abc") gives 2 to 3, so "c".
                const int32_t start = std::clamp(selection(self, "getSelectionStart", "selStart"), 0, length);
                const int32_t end = std::clamp(selection(self, "getSelectionEnd", "selEnd"), start, length);
                return vm::make_string(vm::to_u16string(text).substr(static_cast<size_t>(start),
                                                                     static_cast<size_t>(end - start)));
              })
      .method("isEditable", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "editable"); })
      .method("setEditable", "(Z)V",
              [](vm::Call &c) {
                // The field is what isEditable reads, even with a peer, so it must be written here
                // and not only passed on.
                vm::set_bool(c.self(), "editable", c.bool_arg(0));
                if (HObject *peer = peerOf(c.self())) vm::call(peer, "pSetEditable", "(Z)V", c.bool_arg(0));
              })
      .method("getSelectionStart", "()I",
              [](vm::Call &c) { return selection(c.self(), "getSelectionStart", "selStart"); })
      .method("getSelectionEnd", "()I",
              [](vm::Call &c) { return selection(c.self(), "getSelectionEnd", "selEnd"); })
      .method("select", "(II)V", [](vm::Call &c) { select(c.self(), c.int_arg(0), c.int_arg(1)); })
      .method("selectAll", kVoidSig, [](vm::Call &c) { select(c.self(), 0, lengthOf(textOf(c.self()))); })
      .method("removeNotify", kVoidSig, [](vm::Call &c) {
        HObject *self = c.self();
        // The peer's state is copied before the superclass runs, while the peer can still be
        // asked. From then on the getters answer from these fields.
        if (HObject *peer = peerOf(self)) {
          HObject *text = vm::call(peer, "getText", "()Ljava/lang/String;").as_ref();
          // If the peer returned no text, the last stored text is kept instead of being
          // overwritten with null.
          if (text != nullptr) vm::set_ref(self, "text", text);
          vm::set_int(self, "selStart", vm::call(peer, "getSelectionStart", "()I").as_int());
          vm::set_int(self, "selEnd", vm::call(peer, "getSelectionEnd", "()I").as_int());
        }
        c.call_super("removeNotify", kVoidSig);
      });
});

}  // namespace
