// The virtual machine, seen from C++: the Java-side class library, the
// tools and the tests use this to start the VM, define Java classes, make
// objects, strings and arrays, call methods, synchronise and start threads.
// The library (KOVAW_G) sees the same machine through kovai/kovai.h.
//
// A class with fields, methods written in C++ and native methods:
//
//   #include "kovai/vm.hpp"
//
//   // Defined when the VM starts (or at once if it runs already); the
//   // superclass is defined first wherever its registration lives.
//   static const vm::ClassRegistration button_class([] {
//     return vm::ClassBuilder("velk/awt/oryn/MButtonPeer")
//         .extends("velk/awt/oryn/MComponentPeer")  // default: java/lang/Object
//         .field("label", "Ljava/lang/String;")      // after the superclass's fields
//         .method("action", "()V",
//                 [](vm::Call& c) {                  // c.self(), c.int_arg(0), ...
//                   HObject* target = vm::get_ref(c.self(), "target");
//                   vm::call(target, "action", "()V");
//                 })
//         .method("isPressed", "(I)Z",
//                 [](vm::Call& c) { return c.int_arg(0) > 2; })  // the result word
//         .constructor("(Ljava/awt/Button;)V",
//                      [](vm::Call& c) { vm::set_ref(c.self(), "target", c.ref_arg(0)); })
//         // Bound at its first call to Java_velk_awt_oryn_MButtonPeer_create_stub
//         // of the native library.
//         .native_method("create", "(Lvelk/awt/oryn/MComponentPeer;)V");
//   });
//
//   // Then, on any Java thread:
//   HObject* peer = vm::construct("velk/awt/oryn/MButtonPeer", "(Ljava/awt/Button;)V", button);
//   vm::call(peer, "create", "(Lvelk/awt/oryn/MComponentPeer;)V", parent_peer);
//   if (auto e = vm::pending_exception()) { ... e->class_name ... }
//   static const vm::Field label = vm::Field::find("velk/awt/oryn/MButtonPeer", "label");
//   vm::set_ref(peer, label, vm::make_string("OK"));   // by precomputed index
//   int32_t x = vm::get_int(component, "x");             // by name
//
// Constructors are not inherited: a class that declares none gets the
// implicit "()V", which runs its superclass's; a constructor body that wants
// its superclass's constructor calls c.call_super("<init>", "(...)V", ...).
// c.call_super(name, sig, ...) also runs the superclass's version of an
// overridden method.
//
// A program (or a test main):
//
//   int main() {
//     if (!vm::start()) return 1;          // loads KOVAW_G; this thread is "main"
//     ...
//     vm::exit(0);  // exit functions, DllMain(0), then _exit: never waits for
//   }               // the toolkit's threads, which do not return
//
// Threads: vm::Thread::start("name", body) runs body on a new Java thread;
// request_suspend()/wait_until_suspended()/resume() drive sysThreadCheck.
// Monitors: vm::Synchronized lock(obj); lock.wait(); lock.notify_all().
//
// Words: every argument, field and result is one pointer-sized word (int,
// boolean and char sign- or zero-extended); a Java long or double takes two
// words, low 32 bits first. Pass a Java long to call()/construct() as
// vm::JLong{v}; every other integer is one word.
//
// Objects are never collected: they live until the process ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kovai/kovai.h"

namespace vm {

using Word = intptr_t;

// ---- the machine ------------------------------------------------------------

struct Options {
  // The native library: a module name ("KOVAW_G", loaded as lib<name>.so
  // through DosLoadModule) or a path containing '/'. Empty: none.
  std::string library = "KOVAW_G";
  // Name of the calling thread, which becomes a Java thread.
  std::string main_thread_name = "main";
};

// Success, or what went wrong.
struct [[nodiscard]] Status {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
};

// Defines the registered classes, loads the library (calling its
// DllMain(hmod, 1)) and makes the calling thread a Java thread. Fails when
// the VM runs already or the library cannot be loaded (the classes stay
// defined and the machine runs).
Status start(const Options &options = {});
bool running();
// Loads one more native library (module name or path) and calls its DllMain.
// Natives are looked up in the libraries in the order they were loaded.
Status load_library(const std::string &name_or_path);
// The module handle of the first library loaded (0 when none).
uint32_t library_module();
// Runs the sysAtexit functions (newest first, each once) and then DllMain(hmod,
// 0) of every library. Threads still blocked somewhere stay as they are; the
// VM's own state is never destroyed, so they may go on using it.
void shutdown();
// shutdown(), flushes stdout and stderr, and ends the process at once
// (_exit), without waiting for threads that never return.
[[noreturn]] void exit(int code);

// ---- classes ----------------------------------------------------------------

class Call;
using MethodBody = std::function<Word(Call &)>;

// One Java long argument for call()/construct() (two words).
struct JLong {
  int64_t value;
};

class Value;

namespace detail {
// Bit k set: argument k is a vm::JLong (two words).
template <class... A>
uint32_t long_mask() {
  uint32_t m = 0, bit = 1;
  ((m |= std::is_same_v<A, JLong> ? bit : 0, bit <<= 1), ...);
  return m;
}

template <class R>
Word to_word(R r) {
  if constexpr (std::is_same_v<R, bool>) {
    return r ? 1 : 0;
  } else if constexpr (std::is_same_v<R, float>) {
    stack_item s{};
    s.f = r;
    return s.i;
  } else if constexpr (std::is_pointer_v<R> || std::is_null_pointer_v<R>) {
    return reinterpret_cast<Word>(r);
  } else if constexpr (std::is_same_v<R, JLong>) {
    return static_cast<Word>(r.value);
  } else if constexpr (std::is_class_v<R>) {  // vm::Value
    return r.word();
  } else {
    static_assert(std::is_integral_v<R> || std::is_enum_v<R>, "not a Java value");
    return static_cast<Word>(r);
  }
}

template <class F>
MethodBody make_body(F &&f) {
  using R = std::invoke_result_t<F &, Call &>;
  if constexpr (std::is_void_v<R>) {
    return [fn = std::forward<F>(f)](Call &c) mutable -> Word {
      fn(c);
      return 0;
    };
  } else {
    return [fn = std::forward<F>(f)](Call &c) mutable -> Word { return to_word<R>(fn(c)); };
  }
}
}  // namespace detail

// Describes one class; define() (or a ClassRegistration) makes it known.
// Instance fields are laid out in the order given, after the superclass's;
// a method of the same name and signature as an inherited one overrides it.
class ClassBuilder {
 public:
  explicit ClassBuilder(std::string name);        // "java/awt/Component"
  ClassBuilder &extends(std::string superclass);  // default "java/lang/Object"
  ClassBuilder &super(std::string superclass) { return extends(std::move(superclass)); }
  // An instance field: "I", "Z", "C", "J" (two words), "Ljava/lang/String;", "[B", ...
  ClassBuilder &field(std::string name, std::string signature);
  // A method in C++. The body gets the call (self, arguments) and returns
  // nothing, or the result (int, bool, HObject*, float, vm::JLong, Word).
  template <class F>
  ClassBuilder &method(std::string name, std::string signature, F &&body) {
    return add_method(std::move(name), std::move(signature), detail::make_body(std::forward<F>(body)), 0);
  }
  template <class F>
  ClassBuilder &static_method(std::string name, std::string signature, F &&body) {
    return add_method(std::move(name), std::move(signature), detail::make_body(std::forward<F>(body)),
                      ACC_STATIC);
  }
  // A constructor "<init>" of the signature ("(II)V"); self is the new object.
  template <class F>
  ClassBuilder &constructor(std::string signature, F &&body) {
    return add_method("<init>", std::move(signature), detail::make_body(std::forward<F>(body)), 0);
  }
  // A native method, bound at its first call to the exported stub
  // Java_<package>_<Class>_<method>_stub of a loaded library.
  ClassBuilder &native_method(std::string name, std::string signature);
  // A static native: its stub gets no self word.
  ClassBuilder &static_native_method(std::string name, std::string signature);

  // Defines the class now (its superclass must exist). Null on failure: an
  // existing class of that name, a missing superclass, a bad signature or a
  // field or method given twice; the reason goes to stderr.
  ClassClass *define() const;

  const std::string &name() const { return name_; }
  const std::string &superclass() const { return super_; }

  struct FieldDecl {
    std::string name, signature;
  };
  struct MethodDecl {
    std::string name, signature;
    MethodBody body;  // empty for natives
    unsigned access;
  };
  const std::vector<FieldDecl> &fields() const { return fields_; }
  const std::vector<MethodDecl> &methods() const { return methods_; }

 private:
  ClassBuilder &add_method(std::string name, std::string signature, MethodBody body, unsigned access);
  std::string name_, super_;
  std::vector<FieldDecl> fields_;
  std::vector<MethodDecl> methods_;
};

// Registers a class to be defined at start() (superclasses first), or at
// once when the VM runs already. Meant for static objects of the Java-side
// library's sources.
class ClassRegistration {
 public:
  explicit ClassRegistration(std::function<ClassBuilder()> make);
};

ClassClass *find_class(std::string_view name);  // null when not defined
const char *class_name(const HObject *obj);     // "java/awt/Color"; "" for null
// Whether obj's class is cls or a subclass of it (false for null).
bool is_instance_of(const HObject *obj, std::string_view cls);
bool is_subclass_of(const ClassClass *cls, std::string_view super);

// ---- objects and fields -----------------------------------------------------

// The Java heap so far: objects and arrays made, and the bytes of their
// fields and elements (never collected, so it only grows).
struct HeapStats {
  size_t objects = 0;
  size_t bytes = 0;
};
HeapStats heap_stats();

// A new instance with its fields zeroed; no constructor runs. Null when
// the class is not defined or memory ran out.
HObject *new_object(std::string_view cls);

// An instance field resolved once: access by word index without lookups.
class Field {
 public:
  Field() = default;
  // The field of that name in cls or its superclasses (the nearest one);
  // invalid when there is none.
  static Field find(const ClassClass *cls, std::string_view name);
  static Field find(std::string_view cls, std::string_view name);
  bool valid() const { return index_ >= 0; }
  int word_index() const { return index_; }  // in the object's words
  char type() const { return type_; }        // first signature character

 private:
  Field(int index, char type) : index_(index), type_(type) {}
  int index_ = -1;
  char type_ = 0;
};

// Field access, by a resolved Field or by name on the object's class. A
// null object, an invalid field or an unknown name reads 0 and writes
// nothing; a name that is not found is reported on stderr.
Word get_word(const HObject *obj, const Field &f);
void set_word(HObject *obj, const Field &f, Word w);
int32_t get_int(const HObject *obj, const Field &f);
void set_int(HObject *obj, const Field &f, int32_t v);
bool get_bool(const HObject *obj, const Field &f);
void set_bool(HObject *obj, const Field &f, bool v);
int64_t get_long(const HObject *obj, const Field &f);  // two words
void set_long(HObject *obj, const Field &f, int64_t v);
float get_float(const HObject *obj, const Field &f);
void set_float(HObject *obj, const Field &f, float v);
HObject *get_ref(const HObject *obj, const Field &f);
void set_ref(HObject *obj, const Field &f, HObject *v);
void *get_ptr(const HObject *obj, const Field &f);  // a native address (pData)
void set_ptr(HObject *obj, const Field &f, void *v);

Word get_word(const HObject *obj, std::string_view field);
void set_word(HObject *obj, std::string_view field, Word w);
int32_t get_int(const HObject *obj, std::string_view field);
void set_int(HObject *obj, std::string_view field, int32_t v);
bool get_bool(const HObject *obj, std::string_view field);
void set_bool(HObject *obj, std::string_view field, bool v);
int64_t get_long(const HObject *obj, std::string_view field);
void set_long(HObject *obj, std::string_view field, int64_t v);
float get_float(const HObject *obj, std::string_view field);
void set_float(HObject *obj, std::string_view field, float v);
HObject *get_ref(const HObject *obj, std::string_view field);
void set_ref(HObject *obj, std::string_view field, HObject *v);
void *get_ptr(const HObject *obj, std::string_view field);
void set_ptr(HObject *obj, std::string_view field, void *v);

// ---- strings and arrays -----------------------------------------------------

HObject *make_string(std::string_view bytes);  // one character per byte (0-255)
HObject *make_string(std::u16string_view chars);
std::string to_std_string(const HObject *s);  // low byte of each character; "" for null
std::u16string to_u16string(const HObject *s);

HObject *new_array(int type, int length);  // T_INT, ...: zeroed; null on failure
HObject *make_byte_array(std::span<const int8_t> bytes);
HObject *make_int_array(std::span<const int32_t> values);
// The elements of an array of the matching type; empty for null or another type.
std::span<int8_t> byte_elements(HObject *array);
std::span<int32_t> int_elements(HObject *array);
std::span<uint16_t> char_elements(HObject *array);
std::span<HObject *> ref_elements(HObject *array);

// ---- calls ------------------------------------------------------------------

// A method's result: one word (a long result in full).
class Value {
 public:
  constexpr Value() = default;
  constexpr explicit Value(Word w) : w_(w) {}
  Word word() const { return w_; }
  int32_t as_int() const { return static_cast<int32_t>(w_); }
  bool as_bool() const { return static_cast<int32_t>(w_) != 0; }
  int64_t as_long() const { return static_cast<int64_t>(w_); }
  float as_float() const;
  HObject *as_ref() const { return reinterpret_cast<HObject *>(w_); }

 private:
  Word w_ = 0;
};

// A running method as its C++ body sees it. Arguments are numbered by Java
// parameter (a long counts as one parameter of two words).
class Call {
 public:
  ExecEnv *env() const { return ee_; }
  HObject *self() const { return self_; }  // null in static methods
  ClassClass *declaring_class() const;
  int arg_count() const;
  int32_t int_arg(int k) const { return static_cast<int32_t>(param_word(k)); }
  bool bool_arg(int k) const { return int_arg(k) != 0; }
  uint16_t char_arg(int k) const { return static_cast<uint16_t>(param_word(k)); }
  int64_t long_arg(int k) const;
  float float_arg(int k) const;
  HObject *ref_arg(int k) const { return reinterpret_cast<HObject *>(param_word(k)); }
  std::span<const Word> words() const { return {words_, static_cast<size_t>(nwords_)}; }

  // Runs the superclass's implementation of name/signature on self.
  template <class... A>
  Value call_super(const char *name, const char *signature, A... args) const {
    const Word w[] = {0, detail::to_word(args)...};
    return call_super_words(name, signature, w + 1, static_cast<int>(sizeof...(A)),
                            detail::long_mask<A...>());
  }

  // For the VM.
  Call(ExecEnv *ee, const methodblock *mb, HObject *self, const Word *words, int nwords)
      : ee_(ee), mb_(mb), self_(self), words_(words), nwords_(nwords) {}

 private:
  Word param_word(int k) const;
  Value call_super_words(const char *name, const char *signature, const Word *args, int n,
                         uint32_t long_mask) const;
  ExecEnv *ee_;
  const methodblock *mb_;
  HObject *self_;
  const Word *words_;
  int nwords_;
};

// Calls with typed arguments: int32_t, bool, uint16_t (char), float,
// HObject*, vm::JLong (two words), Word. The arguments must fit the
// signature's words; an exception (also NullPointerException for a null
// obj, NoSuchMethodError, UnsatisfiedLinkError) stays pending and the
// result is 0.
Value call_words(HObject *obj, const char *name, const char *signature, const Word *args, int n,
                 uint32_t long_mask);
Value call_static_words(std::string_view cls, const char *name, const char *signature, const Word *args,
                        int n, uint32_t long_mask);
HObject *construct_words(std::string_view cls, const char *signature, const Word *args, int n,
                         uint32_t long_mask);

// Virtual call of obj's method.
template <class... A>
Value call(HObject *obj, const char *name, const char *signature, A... args) {
  const Word w[] = {0, detail::to_word(args)...};
  return call_words(obj, name, signature, w + 1, static_cast<int>(sizeof...(A)), detail::long_mask<A...>());
}
template <class... A>
Value call_static(std::string_view cls, const char *name, const char *signature, A... args) {
  const Word w[] = {0, detail::to_word(args)...};
  return call_static_words(cls, name, signature, w + 1, static_cast<int>(sizeof...(A)),
                           detail::long_mask<A...>());
}
// A new object through the constructor of the signature ("(II)V" or
// "(II)"); null when it failed (exception pending).
template <class... A>
HObject *construct(std::string_view cls, const char *signature, A... args) {
  const Word w[] = {0, detail::to_word(args)...};
  return construct_words(cls, signature, w + 1, static_cast<int>(sizeof...(A)), detail::long_mask<A...>());
}

// ---- exceptions -------------------------------------------------------------

// Makes an exception pending on the calling thread (as SignalError).
void throw_exception(const char *cls, const char *message = nullptr);
bool exception_pending();
struct PendingException {
  std::string class_name;  // "java/lang/NullPointerException"
  std::optional<std::string> message;
  // Whether the exception's class is cls or a subclass of it (by name when
  // its class is not defined).
  bool is_a(std::string_view cls) const;
};
std::optional<PendingException> pending_exception();  // the calling thread's
void clear_exception();

// ---- monitors ---------------------------------------------------------------

// Holds obj's monitor for its scope, like a synchronized block; the same
// monitor as monitorEnter/monitorExit.
class Synchronized {
 public:
  explicit Synchronized(HObject *obj);
  ~Synchronized();
  Synchronized(const Synchronized &) = delete;
  Synchronized &operator=(const Synchronized &) = delete;
  // Waits until notified or the time is up (no limit by default).
  void wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
  void notify();
  void notify_all();

 private:
  HObject *obj_;
};

// ---- threads ----------------------------------------------------------------

// A Java thread: a detached std::thread with an ExecEnv and a sys_thread_t.
// Copies share the thread; an empty Thread stands for none.
class Thread {
 public:
  Thread() = default;
  // Starts body on a new Java thread. A pending exception left by the body
  // is described on stderr when it ends.
  static Thread start(std::string name, std::function<void()> body);
  // The calling thread; empty on a thread the VM does not know.
  static Thread current();
  // Makes the calling thread a Java thread (no-op when it is one).
  static Thread attach_current(std::string name);

  explicit operator bool() const { return record_ != nullptr; }
  const std::string &name() const;
  sys_thread_t *sys() const;
  ExecEnv *env() const;

  // Suspension: sets reqSuspend; the thread blocks in its next
  // sysThreadCheck until resume() clears it.
  void request_suspend() const;
  void resume() const;
  // Whether the thread is blocked in sysThreadCheck now.
  bool suspended() const;
  // Waits (at most timeout) until the thread blocks in sysThreadCheck for
  // the last requested suspension; returns the time the VM measured from
  // the request to that moment, or nothing when it did not arrive.
  std::optional<std::chrono::nanoseconds> wait_until_suspended(std::chrono::milliseconds timeout) const;
  // Whether the body returned; wait_until_finished waits for it at most timeout.
  bool finished() const;
  bool wait_until_finished(std::chrono::milliseconds timeout) const;
  // The java.lang.Thread object standing for the thread (null until set).
  HObject *object() const;
  void set_object(HObject *thread_object) const;

  struct Record;

 private:
  explicit Thread(std::shared_ptr<Record> r) : record_(std::move(r)) {}
  std::shared_ptr<Record> record_;
};

}  // namespace vm
