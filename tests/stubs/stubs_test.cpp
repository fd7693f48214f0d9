// The library's native boundary: the stubs the VM finds by name, what they
// return, DllMain, and the table of natives against the Java side.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "kovai/vm.hpp"
#include "kovaz/kovaz.h"
#include "kovaz/kovaz_test.h"
#include "oryn/oryn.h"
#include "velk/awt_toolkit.h"
#include "velk/libstubs.h"
#include "velk/natives_table.h"

namespace {

using velk::natives::kNatives;

// Looks the name up in the loaded library's exports; ordinal 0 means that the name decides. Null
// stands for "not exported", which the export test compares with the table's built flag.
native_stub_fn stub(const char *name) {
  PFN fn = nullptr;
  if (DosQueryProcAddr(vm::library_module(), 0, name, &fn) != NO_ERROR) return nullptr;
  return reinterpret_cast<native_stub_fn>(fn);
}

// Walks the table and returns the first entry with this class and method, pointing into the table
// itself, or null. The descriptor is not compared, so overloads would not be told apart.
const velk::natives::Native *find(std::string_view cls, std::string_view method) {
  for (const auto &n : kNatives)
    if (cls == n.java_class && method == n.method) return &n;
  return nullptr;
}

TEST(Table, HoldsEveryNativeOnceWithTheRequestIdsInRange) {
  EXPECT_EQ(velk::natives::kCount, 138u);
  std::set<std::string> stubs;
  std::set<unsigned> ids;
  int statics = 0;
  for (const auto &n : kNatives) {
    // insert() reports false for a name already present, so this catches two natives sharing a
    // stub.
    EXPECT_TRUE(stubs.insert(n.stub).second) << n.stub;
    if (n.marshalled) {
      EXPECT_GE(n.request_id, velk::natives::kRequestFirst);
      EXPECT_LT(n.request_id, velk::natives::kRequestFirst + velk::natives::kRequestCount);
      ids.insert(n.request_id);
    }
    statics += n.is_static;
  }
  // Counts distinct ids, since the set folds repeats together. The two ids checked below, 0x1064
  // and 0x10c7, are 99 apart, just the span of 100 consecutive ids.
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(statics, 1);
  const auto *button = find("velk/awt/oryn/MButtonPeer", "create");
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->stub, "Java_velk_awt_oryn_MButtonPeer_create_stub");
  EXPECT_EQ(button->request_id, 0x1064u);
  EXPECT_STREQ(button->descriptor, "(Lvelk/awt/oryn/MComponentPeer;)V");
  EXPECT_EQ(find("velk/awt/image/OffScreenImageSource", "sendPixels")->request_id, 0x10c7u);
  EXPECT_TRUE(find("velk/awt/oryn/MToolkit", "makeColorModel")->is_static);
}

TEST(Stubs, ExactlyTheBuiltNativesHaveAnExportedStub) {
  for (const auto &n : kNatives) {
    SCOPED_TRACE(n.stub);
    // Works in both directions: a built native without an export fails, and so does an export for
    // a native the table calls unbuilt.
    EXPECT_EQ(stub(n.stub) != nullptr, n.built)
        << (n.built ? "built but not exported" : "exported but not built");
  }
}

TEST(Stubs, TheJavaSideDeclaresEachNativeAsTheTableDoes) {
  for (const auto &n : kNatives) {
    ClassClass *cc = vm::find_class(n.java_class);
    if (cc == nullptr) continue;  // that Java class is not written yet
    SCOPED_TRACE(std::string(n.java_class) + "." + n.method);
    const methodblock *mb = nullptr;
    // Name and signature must both match, so an overload with other arguments does not pass for
    // the native.
    for (int k = 0; k < cc->methods_count; ++k)
      if (std::strcmp(cc->methods[k].fb.name, n.method) == 0 &&
          std::strcmp(cc->methods[k].fb.signature, n.descriptor) == 0)
        mb = &cc->methods[k];
    ASSERT_NE(mb, nullptr) << "no native " << n.method << n.descriptor;
    EXPECT_NE(mb->fb.access & ACC_NATIVE, 0u);
    EXPECT_EQ((mb->fb.access & ACC_STATIC) != 0, n.is_static);
  }
}

// Calls a stub the way the VM does, with a stack of self and zeroed arguments.
stack_item *callStub(native_stub_fn fn, stack_item *stack, HObject *self, int argWords) {
  // Word 0 holds self and the arguments follow from word 1, so the caller's stack needs at least
  // argWords + 1 words. What comes back is the stub's new top of stack.
  stack[0].p = self;
  for (int k = 1; k <= argWords; ++k) stack[k].i = 0;
  return fn(stack, EE());
}

TEST(Stubs, AStubWithoutResultReturnsTheStackItWasGiven) {
  const auto *sync = find("velk/awt/oryn/MToolkit", "sync");
  if (!sync->built) GTEST_SKIP() << "MToolkit.sync is not built yet";
  stack_item stack[4] = {};
  HObject *self = vm::new_object("java/lang/Object");
  // With no result the top stays at the start of the arguments, and word 0 must still hold self.
  EXPECT_EQ(callStub(stub(sync->stub), stack, self, 0), stack);
  EXPECT_EQ(stack[0].p, self);
}

TEST(Stubs, AStubWithResultReturnsOneWordFurtherAlsoForZero) {
  // Before the toolkit has started a marshalled native raises InternalError
  // and answers 0: still a result in word 0.
  const auto *width = find("velk/awt/oryn/MToolkit", "getScreenWidth");
  if (!width->built) GTEST_SKIP() << "MToolkit.getScreenWidth is not built yet";
  stack_item stack[4];
  stack[0].i = 12345;
  HObject *self = vm::new_object("java/lang/Object");
  // The result takes the place of self in word 0, so the top moves on by one word even when the
  // value is 0.
  EXPECT_EQ(callStub(stub(width->stub), stack, self, 0), stack + 1);
  EXPECT_EQ(stack[0].i, 0);
  EXPECT_TRUE(exceptionOccurred(EE()));
  // The pending exception belongs to the thread's environment and would otherwise still be set
  // when the next test runs.
  exceptionClear(EE());
}

TEST(Stubs, MakeColorModelReadsNoSelfAndStillAnswersInWordZero) {
  const auto *model = find("velk/awt/oryn/MToolkit", "makeColorModel");
  if (!model->built) GTEST_SKIP() << "MToolkit.makeColorModel is not built yet";
  stack_item stack[2];
  stack[0].p = reinterpret_cast<void *>(0x1);  // garbage the stub must not read as self
  // Called directly, because callStub would put an object in word 0. Reading through the address
  // 0x1 would crash, so coming back at all shows that it was not followed.
  EXPECT_EQ(stub(model->stub)(stack, EE()), stack + 1);
  EXPECT_EQ(stack[0].p, nullptr);
  exceptionClear(EE());
}

TEST(DllMain, AttachSavesTheModuleDetachAndOthersChangeNothing) {
  const HMODULE loaded = vm::library_module();
  EXPECT_EQ(hmodule, loaded);  // the VM's load attached it
  // The rows run in order and each starts from the hmodule left by the one before. Only reason 1
  // stores its handle: 0x4343 is ignored on detach, 0x4444 is kept on attach. The last row
  // attaches the real module again, so later tests find the right handle.
  const struct {
    ULONG reason;
    HMODULE hmod;
    HMODULE saved;  // hmodule afterwards
    const char *message;
  } cases[] = {
      {7, 0x4242, loaded, nullptr},
      {0, 0x4343, loaded, "reason=DLL_PROCESS_DETACH"},
      {1, 0x4444, 0x4444, "reason=DLL_PROCESS_ATTACH"},
      {1, loaded, loaded, "reason=DLL_PROCESS_ATTACH"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reason);
    // A new capture for each row, so the records hold this one call only.
    kovaz::test::Capture capture;
    EXPECT_EQ(DllMain(c.hmod, c.reason), 1u);
    EXPECT_EQ(hmodule, c.saved);
    const auto records = capture.records();
    // Guards the indexing below: the module record, the entry and the exit are there even when no
    // message is traced.
    ASSERT_GE(records.size(), 3u) << capture.text();
    EXPECT_EQ(records[0].kind, ERZ_KIND_DLLMAIN);
    EXPECT_EQ(records[0].a, "DllMain");
    EXPECT_EQ(records[1].kind, ERZ_KIND_ENTRY);
    EXPECT_EQ(records[1].a, "DllMain");
    char entry[64];
    std::snprintf(entry, sizeof entry, "hmod=%p, reason=%lu",
                  reinterpret_cast<void *>(static_cast<uintptr_t>(c.hmod)),
                  static_cast<unsigned long>(c.reason));
    EXPECT_EQ(records[1].b, entry);
    const auto messages = capture.messages();
    if (c.message != nullptr) {
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(messages.empty());
    }
    EXPECT_EQ(records.back().kind, ERZ_KIND_EXIT);
    EXPECT_EQ(records.back().b, "rsn=1:rc=TRUE");
  }
}

TEST(DllMain, TracesItsKindZeroRecordWhateverCategoriesAreOn) {
  // With this mask the entry and exit records drop out and only the module record remains. Reason
  // 7 leaves hmodule as it was.
  kovaz::test::Capture capture(0x8);  // not the natives' category
  EXPECT_EQ(DllMain(vm::library_module(), 7), 1u);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u) << capture.text();
  EXPECT_EQ(records[0].kind, ERZ_KIND_DLLMAIN);
}

}  // namespace
