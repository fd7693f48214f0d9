// The heap: objects and arrays, each one zeroed block holding the handle
// followed by its words or elements.
//
// There is no garbage collector. Every block stays on one list reachable
// from a global until the process ends: the machine runs as long as its
// process, the library keeps handles in native records and window words
// the VM cannot see, and threads blocked in the window system may touch
// them while the process goes down.
#include <cstdlib>
#include <mutex>

#include "internal.h"

namespace vm::internal {

namespace {

// Larger single allocations fail (null) instead of asking the system for
// more than a toolkit ever needs; bad lengths from Java arithmetic end here.
constexpr size_t kMaxBlockBytes = size_t{256} << 20;

struct alignas(16) Block {
  Block *next;
  JHandle handle;
};

struct Heap {
  std::mutex m;
  Block *blocks = nullptr;  // every block ever handed out
  size_t objects = 0;
  size_t bytes = 0;  // of the blocks' payloads
};

Heap &heap() {
  static Heap *h = new Heap;  // never destroyed: see the top of this file
  return *h;
}

// A zeroed block with room for payload bytes after the handle.
JHandle *allocate(size_t payload) {
  if (payload > kMaxBlockBytes) return nullptr;
  auto *b = static_cast<Block *>(std::calloc(1, sizeof(Block) + (payload == 0 ? 1 : payload)));
  if (b == nullptr) return nullptr;
  b->handle.obj = b + 1;
  Heap &h = heap();
  std::lock_guard lock(h.m);
  b->next = h.blocks;
  h.blocks = b;
  ++h.objects;
  h.bytes += payload;
  return &b->handle;
}

}  // namespace

}  // namespace vm::internal

namespace vm {
HeapStats heap_stats() {
  internal::Heap &h = internal::heap();
  std::lock_guard lock(h.m);
  return {h.objects, h.bytes};
}
}  // namespace vm

namespace vm::internal {

size_t element_size(int type) {
  switch (type) {
    case T_CLASS:
      return sizeof(HObject *);
    case T_BOOLEAN:
    case T_BYTE:
      return 1;
    case T_CHAR:
    case T_SHORT:
      return 2;
    case T_FLOAT:
    case T_INT:
      return 4;
    case T_DOUBLE:
    case T_LONG:
      return 8;
    default:
      return 0;
  }
}

HObject *allocate_object(ClassClass *cc) {
  if (cc == nullptr || cc->instance_words < 0) return nullptr;
  JHandle *h = allocate(static_cast<size_t>(cc->instance_words) * sizeof(Word));
  if (h == nullptr) return nullptr;
  h->cls = cc;
  return h;
}

HObject *allocate_array(int type, int length) {
  const size_t size = element_size(type);
  if (size == 0 || length < 0) return nullptr;
  if (static_cast<size_t>(length) > kMaxBlockBytes / size) return nullptr;
  JHandle *h = allocate(static_cast<size_t>(length) * size);
  if (h == nullptr) return nullptr;
  h->cls = array_class(type);
  h->length = length;
  h->type = type;
  return h;
}

}  // namespace vm::internal

extern "C" HObject *ArrayAlloc(int type, int length) { return vm::internal::allocate_array(type, length); }
