// What the parts of the VM share: class and method records behind the C
// blocks of kovai.h, signatures, thread records, the heap and the native
// libraries.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kovai/kovai.h"
#include "kovai/vm.hpp"

namespace vm::internal {

// ---- signatures -------------------------------------------------------------

// A parsed method descriptor "(IJLjava/lang/String;)V".
struct Signature {
  std::vector<char> params;  // first character of each parameter ('L' and '[' for references)
  std::vector<int> offsets;  // word index of each parameter among the argument words
  int words = 0;             // argument words (J and D take two)
  char result = 'V';
};

// Parses a method descriptor; a missing result ("(II)", as constructors
// are sometimes named) counts as V. False on a malformed one.
bool parse_method_signature(std::string_view sig, Signature &out);
// Checks one field descriptor ("I", "[B", "Ljava/lang/String;").
bool valid_field_signature(std::string_view sig);
// Words a field of this descriptor takes (2 for J and D).
int field_words(std::string_view sig);
// Puts a word into the canonical form of its Java type: int, short and
// byte sign-extended from 32 bits, boolean and float as their 32 bits,
// char zero-extended from 16 bits, references unchanged.
inline Word canonical_word(char type, Word w) {
  switch (type) {
    case 'I':
    case 'S':
    case 'B':
      return static_cast<Word>(static_cast<int32_t>(w));
    case 'Z':
    case 'F':
      return static_cast<Word>(static_cast<uint32_t>(w));
    case 'C':
      return static_cast<Word>(static_cast<uint16_t>(w));
    default:
      return w;
  }
}
// The two 32-bit halves of a long, low first, as stack words.
inline Word long_low_word(int64_t v) { return static_cast<Word>(static_cast<uint32_t>(v)); }
inline Word long_high_word(int64_t v) {
  return static_cast<Word>(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
}
inline int64_t long_from_words(Word low, Word high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint32_t>(low));
}

// A few elements in place, more on the heap: most calls pass a few words.
// The elements start unset: every use fills what it reads.
template <class T, size_t N = 16>
class SmallBuffer {
 public:
  explicit SmallBuffer(size_t n) : n_(n) {
    if (n > N) heap_.resize(n);
  }
  T *data() { return n_ > N ? heap_.data() : local_; }
  size_t size() const { return n_; }
  T &operator[](size_t i) { return data()[i]; }

 private:
  T local_[N];
  std::vector<T> heap_;
  size_t n_;
};

// ---- classes ----------------------------------------------------------------

struct ClassInfo;

// Behind methodblock.code.
struct MethodInfo {
  ClassInfo *owner = nullptr;
  Signature sig;
  MethodBody body;  // C++ methods
  bool native = false;
  bool is_static = false;
  std::string stub_name;  // natives: Java_<pkg>_<Class>_<method>_stub
  std::atomic<native_stub_fn> stub{nullptr};
};

// Behind ClassClass.vm_private; owns the C blocks.
struct ClassInfo {
  ClassClass cc{};
  std::string name;
  std::deque<std::string> strings;  // stable storage for the blocks' texts
  std::unique_ptr<fieldblock[]> fields;
  std::unique_ptr<methodblock[]> methods;
  std::vector<std::unique_ptr<MethodInfo>> infos;
  std::vector<methodblock *> table;                                   // cc.methodtable
  std::unordered_multimap<unsigned, methodblock *> dispatch;          // by NameAndTypeToHash
  std::unordered_map<std::string, const fieldblock *> field_by_name;  // declared here
  int array_type = 0;                                                 // arrays: the T_ code
  // The methods that calls by name found last, in slots chosen by the
  // addresses of the name and signature (callers pass the same constant
  // texts each time). A slot only suggests a method: it is used when its
  // name and signature read the same as the caller's, so texts at new
  // addresses, or other texts at an old address, are found afresh.
  static constexpr size_t kLookupSlots = 16;
  std::atomic<methodblock *> virtual_slots[kLookupSlots] = {};
  std::atomic<methodblock *> static_slots[kLookupSlots] = {};
};

inline ClassInfo *info(const ClassClass *cc) {
  return cc != nullptr ? static_cast<ClassInfo *>(cc->vm_private) : nullptr;
}
inline MethodInfo *info(const methodblock *mb) {
  return mb != nullptr ? static_cast<MethodInfo *>(mb->code) : nullptr;
}

// Defines the registered classes once (and the bootstrap classes nobody
// registered); later registrations are defined at once.
void ensure_classes();
ClassClass *find_class_locked_free(std::string_view name);
// The class block of arrays of the T_ type (null for an unknown type).
ClassClass *array_class(int type);
// The method of the dispatch table (virtual) or declared static/constructor.
methodblock *find_virtual(const ClassClass *cc, std::string_view name, std::string_view sig);
methodblock *find_declared(const ClassClass *cc, std::string_view name, std::string_view sig);
methodblock *find_static(const ClassClass *cc, std::string_view name, std::string_view sig);
// find_virtual and find_static for a call by name with C texts, answered
// from the class's lookup slots when they hold the method (inline below).
inline methodblock *lookup_virtual(const ClassClass *cc, const char *name, const char *sig);
inline methodblock *lookup_static(const ClassClass *cc, const char *name, const char *sig);
// The searches behind them: the method found goes into the slot.
methodblock *search_virtual(const ClassClass *cc, const char *name, const char *sig,
                            std::atomic<methodblock *> &slot);
methodblock *search_static(const ClassClass *cc, const char *name, const char *sig,
                           std::atomic<methodblock *> &slot);
const fieldblock *find_field(const ClassClass *cc, std::string_view name);
// NameAndTypeToHash without the terminators.
unsigned name_and_type_hash(std::string_view name, std::string_view sig);
// "(II)" -> "(II)V".
std::string normalised_signature(std::string_view sig);

namespace lookup_slots {

inline size_t slot_of(const char *name, const char *sig) {
  const uint64_t h =
      (reinterpret_cast<uintptr_t>(name) ^ (reinterpret_cast<uintptr_t>(sig) << 1)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 60) % ClassInfo::kLookupSlots;
}

// strcmp's answer to "equal?", without a call: the texts are a few bytes.
inline bool same_text(const char *a, const char *b) {
  for (; *a == *b; ++a, ++b)
    if (*a == '\0') return true;
  return false;
}

// A class's methods never change once it is defined, so a method a slot
// holds under the same name and signature is the one the search would
// find; a race on a slot at worst costs a search.
inline methodblock *held(const std::atomic<methodblock *> &slot, const char *name, const char *sig) {
  methodblock *mb = slot.load(std::memory_order_acquire);
  if (mb != nullptr && same_text(mb->fb.name, name) && same_text(mb->fb.signature, sig)) return mb;
  return nullptr;
}

}  // namespace lookup_slots

inline methodblock *lookup_virtual(const ClassClass *cc, const char *name, const char *sig) {
  ClassInfo *ci = info(cc);
  if (ci == nullptr || name == nullptr || sig == nullptr) return nullptr;
  std::atomic<methodblock *> &slot = ci->virtual_slots[lookup_slots::slot_of(name, sig)];
  if (methodblock *mb = lookup_slots::held(slot, name, sig)) return mb;
  return search_virtual(cc, name, sig, slot);
}

inline methodblock *lookup_static(const ClassClass *cc, const char *name, const char *sig) {
  ClassInfo *ci = info(cc);
  if (ci == nullptr || name == nullptr || sig == nullptr) return nullptr;
  std::atomic<methodblock *> &slot = ci->static_slots[lookup_slots::slot_of(name, sig)];
  if (methodblock *mb = lookup_slots::held(slot, name, sig)) return mb;
  return search_static(cc, name, sig, slot);
}

// ---- execution ----------------------------------------------------------------

// Runs mb with self (ignored for statics) and its argument words (already
// in canonical form, as many as the signature has).
Word invoke(ExecEnv *ee, const methodblock *mb, HObject *self, const Word *words);
// Turns typed call() arguments into sig.words words at out; false when
// they do not add up to the signature's words (out is then untouched).
bool expand_arguments(const Signature &sig, const Word *args, int n, uint32_t long_mask, Word *out);
// The constructor of cc for sig ("(II)V"). Null with implicit set: cc
// declares no constructor and sig is "()V", so the superclass's no-argument
// constructor stands for it. Null otherwise: NoSuchMethodError pending.
methodblock *find_constructor(ExecEnv *ee, ClassClass *cc, std::string_view sig, bool &implicit);
// A new object of cc, initialised by ctor (or implicitly); null with an
// exception pending when it failed.
HObject *run_constructor(ExecEnv *ee, ClassClass *cc, const methodblock *ctor, const Word *words);

// ---- threads and exceptions -----------------------------------------------------

}  // namespace vm::internal

namespace vm {

struct Thread::Record {
  ExecEnv ee{};
  sys_thread_t sys{};
  std::string name;
  bool java = false;  // registered with the VM (else a stranger's environment)

  // The pending exception (exceptionKind > 0), touched by its own thread.
  std::string exception_class;
  std::string exception_message;
  bool exception_has_message = false;

  std::atomic<HObject *> java_object{nullptr};  // its java.lang.Thread, once made

  // Suspension and the end of the body.
  std::mutex m;
  std::condition_variable cv;
  uint64_t requests = 0;  // suspensions requested so far
  uint64_t arrivals = 0;  // the request the thread last blocked for
  bool blocked = false;   // in sysThreadCheck now
  std::chrono::steady_clock::time_point requested_at, arrived_at;
  bool finished = false;
};

}  // namespace vm

namespace vm::internal {

Thread::Record *current_record();  // the calling thread's (a stranger's when unknown)
Thread::Record *record_of(ExecEnv *ee);

// ---- heap -------------------------------------------------------------------------

// A zeroed object of cc (its instance words); null when no memory.
HObject *allocate_object(ClassClass *cc);
// A zeroed array; null for a bad type or length, or when no memory.
HObject *allocate_array(int type, int length);
size_t element_size(int type);

// ---- native libraries ---------------------------------------------------------------

// Finds an exported symbol in the loaded libraries, in load order.
void *find_native_symbol(const char *name);

// Reports a fault of the VM's user on stderr.
void report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vm::internal
