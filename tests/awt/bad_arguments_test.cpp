// Every built native, found in the table of natives (a native joins as soon
// as it is built), called as the VM calls it with bad arguments: a null
// receiver, a receiver without a native record (never created or disposed),
// a live receiver, and then each argument in turn null, empty, negative or
// huge. Each call must return, leaving at most one of the exceptions the
// library raises (the AddressSanitizer build checks that nothing is read or
// written out of bounds on the way).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "oryn/oryn.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/natives_table.h"

namespace awt_test {
namespace {

using velk::natives::kNatives;
using velk::natives::Native;

// Natives that take over the thread that calls them for good.
const std::set<std::string> kTakeOverTheirThread = {"velk/awt/oryn/MToolkit.eventLoop",
                                                    "velk/awt/oryn/MToolkit.callbackLoop"};

const std::set<std::string> kLibraryExceptions = {
    "java/lang/NullPointerException", "java/lang/OutOfMemoryError", "java/lang/InternalError",
    "java/lang/IllegalArgumentException", "java/lang/ArrayIndexOutOfBoundsException"};

native_stub_fn stubOf(const Native &n) {
  PFN fn = nullptr;
  if (DosQueryProcAddr(vm::library_module(), 0, n.stub, &fn) != NO_ERROR) return nullptr;
  return reinterpret_cast<native_stub_fn>(fn);
}

// One parameter of a descriptor: 'I' for every one-word number, 'L' with
// its class, '[' with its element.
struct Param {
  char kind;
  std::string cls;  // 'L': the class; '[': the element code
};

std::vector<Param> paramsOf(const char *descriptor) {
  std::vector<Param> out;
  for (const char *p = descriptor + 1; *p != ')' && *p != '\0'; ++p) {
    if (*p == 'L') {
      const char *end = p;
      while (*end != ';' && *end != '\0') ++end;
      out.push_back({'L', std::string(p + 1, end)});
      p = end;
    } else if (*p == '[') {
      out.push_back({'[', std::string(1, p[1])});
      ++p;
      if (*p == 'L')
        while (*p != ';' && *p != '\0') ++p;
    } else {
      out.push_back({'I', {}});
    }
  }
  return out;
}

int arrayType(const std::string &element) {
  switch (element[0]) {
    case 'B':
      return T_BYTE;
    case 'C':
      return T_CHAR;
    case 'I':
      return T_INT;
    default:
      return T_CLASS;
  }
}

// A plausible value of the parameter, and its bad values.
stack_item plausible(const Param &p) {
  stack_item s{};
  if (p.kind == 'I') {
    s.i = 1;
  } else if (p.kind == '[') {
    s.p = vm::new_array(arrayType(p.cls), 4);
  } else if (p.cls == "java/lang/String") {
    s.p = vm::make_string("text");
  } else {
    s.p = vm::find_class(p.cls) != nullptr ? vm::new_object(p.cls) : nullptr;
    vm::clear_exception();
  }
  return s;
}

std::vector<stack_item> badValues(const Param &p) {
  std::vector<stack_item> out;
  if (p.kind == 'I') {
    for (int v : {0, -1, INT_MIN, INT_MAX, 65536}) {
      stack_item s{};
      s.i = v;
      out.push_back(s);
    }
    return out;
  }
  stack_item null{};
  null.p = nullptr;
  out.push_back(null);
  if (p.kind == '[') {
    stack_item empty{};
    empty.p = vm::new_array(arrayType(p.cls), 0);
    out.push_back(empty);
  }
  return out;
}

class BadArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    ASSERT_TRUE(desktop.show());
    settle();
  }
  // A receiver of the native's class with a record, where the test can
  // make one: a shown canvas's peer, its graphics, a font's metrics.
  HObject *liveReceiver(const Native &n) {
    const std::string cls = n.java_class;
    if (cls == "velk/awt/oryn/MComponentPeer" || cls == "velk/awt/oryn/MCanvasPeer")
      return vm::get_ref(liveCanvas().handle(), "peer");
    if (cls == "velk/awt/oryn/OrynGraphics") {
      graphics_.push_back(liveCanvas().graphics());
      return graphics_.back().handle();
    }
    if (cls == "velk/awt/oryn/OrynFontMetrics")
      return awt::FontMetrics(awt::Font("Courier", awt::FontStyle::Plain, 12)).handle();
    if (cls == "velk/awt/oryn/MToolkit") return velk::awt::oryn::toolkit();
    return nullptr;
  }
  awt::Canvas &liveCanvas() {
    if (!canvas_) {
      canvas_.emplace();
      canvas_->reshape({300, 200, 80, 60});
      desktop.add(*canvas_);
      settle();
    }
    return *canvas_;
  }
  void TearDown() override {
    graphics_.clear();
    if (canvas_) desktop.remove(*canvas_);
    settle();
  }
  awt::Desktop desktop;
  std::optional<awt::Canvas> canvas_;
  std::vector<awt::Graphics> graphics_;
};

TEST_F(BadArguments, EveryBuiltNativeReturnsWithAtMostANamedException) {
  int natives = 0, calls = 0, raised = 0;
  for (const Native &n : kNatives) {
    const std::string name = std::string(n.java_class) + "." + n.method;
    if (!n.built || kTakeOverTheirThread.count(name) != 0) continue;
    native_stub_fn stub = stubOf(n);
    ASSERT_NE(stub, nullptr) << name;
    ++natives;
    std::fprintf(stderr, "[ campaign ] %s%s\n", name.c_str(), n.descriptor);
    const std::vector<Param> params = paramsOf(n.descriptor);
    ASSERT_EQ(static_cast<int>(params.size()), n.arg_words) << name << n.descriptor;

    std::vector<HObject *> receivers = {nullptr};
    if (!n.is_static && vm::find_class(n.java_class) != nullptr)
      receivers.push_back(vm::new_object(n.java_class));
    if (HObject *live = liveReceiver(n)) receivers.push_back(live);

    auto callWith = [&](HObject *self, const std::vector<stack_item> &args, const std::string &what) {
      std::vector<stack_item> stack(args.size() + 2);
      stack[0].p = self;
      for (size_t k = 0; k < args.size(); ++k) stack[k + 1] = args[k];
      (void)stub(stack.data(), EE());
      ++calls;
      if (const auto e = vm::pending_exception()) {
        ++raised;
        EXPECT_EQ(kLibraryExceptions.count(e->class_name), 1u)
            << name << " " << what << ": " << e->class_name;
        vm::clear_exception();
      }
      (void)awt::take_error();
    };
    for (HObject *self : receivers) {
      std::vector<stack_item> base;
      for (const Param &p : params) base.push_back(plausible(p));
      callWith(self, base, "plausible arguments");
      for (size_t k = 0; k < params.size(); ++k)
        for (const stack_item &bad : badValues(params[k])) {
          std::vector<stack_item> args = base;
          args[k] = bad;
          callWith(self, args, "argument " + std::to_string(k + 1) + " bad");
        }
    }
    (void)awt::Toolkit::sync();
  }
  settle();
  EXPECT_GT(natives, 0);
  std::printf("[ campaign ] %d natives, %d calls with bad arguments, %d raised a named exception\n", natives,
              calls, raised);
  RecordProperty("natives", natives);
  RecordProperty("calls", calls);
}

}  // namespace
}  // namespace awt_test
