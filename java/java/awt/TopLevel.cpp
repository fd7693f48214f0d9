/*
 * Adds the title and resizable accessors to a class being built. Each setter stores the value in
 * the window's own field first and hands it to toPeer second, so the getters answer from the field
 * alone and work whether or not a peer exists.
 */
#include "java/awt/TopLevel.hpp"

#include "java/awt/Controls.hpp"

namespace java::awt {

void addTitleMethods(vm::ClassBuilder &b) {
  b.method("getTitle", "()Ljava/lang/String;", [](vm::Call &c) { return vm::get_ref(c.self(), "title"); })
      .method("setTitle", "(Ljava/lang/String;)V",
              [](vm::Call &c) {
                vm::set_ref(c.self(), "title", c.ref_arg(0));
                // A null title is stored but not sent, so the peer is not told of it.
                if (c.ref_arg(0) != nullptr)
                  toPeer(c.self(), "pSetTitle", "(Ljava/lang/String;)V", c.ref_arg(0));
              })
      .method("isResizable", "()Z", [](vm::Call &c) { return vm::get_bool(c.self(), "resizable"); })
      .method("setResizable", "(Z)V", [](vm::Call &c) {
        vm::set_bool(c.self(), "resizable", c.bool_arg(0));
        toPeer(c.self(), "setResizable", "(Z)V", c.bool_arg(0));
      });
}

void setUpTitle(HObject *window, HObject *title) {
  vm::set_ref(window, "title", title);
  vm::set_bool(window, "resizable", true);
}

}  // namespace java::awt
