// Running methods: C++ bodies, natives through their library stubs, and the
// execute_java_... entries of the C interface.
//
// A native is bound at its first call to the stub its name gives. The
// operand stack handed to the stub holds self (no word for a static
// method) and then the argument words; a stub of a method with a result
// stores it in word 0 and returns p + 1, one without returns p.
#include <cstdarg>
#include <cstdio>

#include "internal.h"

namespace vm::internal {

namespace {

// A void result counts as 0, so a caller reads a defined word whatever the body returned. Other
// results are cut to their type: a char result of 0x12345 becomes 0x2345.
Word normalised_result(char type, Word w) { return type == 'V' ? 0 : canonical_word(type, w); }

native_stub_fn bind(MethodInfo &mi) {
  // The acquire load pairs with the release store below. Threads racing on a first call may each
  // search. A failed search is not remembered, so a library loaded later can still supply the stub
  // at the next call.
  native_stub_fn stub = mi.stub.load(std::memory_order_acquire);
  if (stub != nullptr) return stub;
  stub = reinterpret_cast<native_stub_fn>(find_native_symbol(mi.stub_name.c_str()));
  if (stub != nullptr) mi.stub.store(stub, std::memory_order_release);
  return stub;
}

Word run_native(ExecEnv *ee, const methodblock *mb, MethodInfo &mi, HObject *self, const Word *words) {
  native_stub_fn stub = bind(mi);
  if (stub == nullptr) {
    SignalError(ee, "java/lang/UnsatisfiedLinkError", mi.stub_name.c_str());
    return 0;
  }
  const size_t self_words = mi.is_static ? 0 : 1;
  // An instance native with signature (IJ)V takes 1 + 1 + 2 = 4 words: self, the int, and the two
  // halves of the long.
  const size_t n = self_words + static_cast<size_t>(mi.sig.words);
  // A static native without arguments pushes nothing but may still store a result in word 0, so
  // the stack has at least one item.
  SmallBuffer<stack_item> stack(n > 0 ? n : 1);
  if (!mi.is_static) stack[0].p = self;
  for (int k = 0; k < mi.sig.words; ++k) stack[self_words + static_cast<size_t>(k)].i = words[k];
  stack_item *p = stack.data();
  stack_item *back = stub(p, ee);
  const bool has_result = mi.sig.result != 'V';
  // The expected pointer depends on the result alone, not on how many arguments were pushed. On a
  // mismatch word 0 is not read, since stub and signature disagree on whether it holds a result.
  if (back != (has_result ? p + 1 : p)) {
    char text[512];
    std::snprintf(text, sizeof text, "%s returned the stack %+td words off", mi.stub_name.c_str(), back - p);
    report("%s", text);
    SignalError(ee, "java/lang/InternalError", text);
    return 0;
  }
  (void)mb;
  return has_result ? normalised_result(mi.sig.result, p[0].i) : 0;
}

// Reads the words of sig's arguments from a C variadic list.
void read_words(const Signature &sig, va_list ap, Word *words) {
  // The signature alone decides how many arguments are taken, so the caller must pass exactly
  // those, with each J or D as two words, low half first. (IJ)V reads three. Halves are stored as
  // they come because long_from_words masks them; other types are made canonical here, so an int
  // word of 0x1FFFFFFFF becomes -1.
  for (const char t : sig.params) {
    if (t == 'J' || t == 'D') {
      *words++ = va_arg(ap, intptr_t);
      *words++ = va_arg(ap, intptr_t);
    } else {
      *words++ = canonical_word(t, va_arg(ap, intptr_t));
    }
  }
}

ExecEnv *env_or_current(ExecEnv *ee) { return ee != nullptr ? ee : EE(); }

// Accepts null for each text, as the C entries may have nothing better to report: a null class
// with "run" and "()V" gives "?.run()V".
void no_such_method(ExecEnv *ee, const ClassClass *cc, const char *name, const char *sig) {
  std::string text =
      std::string(cc != nullptr ? cc->name : "?") + "." + (name ? name : "?") + (sig ? sig : "");
  SignalError(ee, "java/lang/NoSuchMethodError", text.c_str());
}

}  // namespace

// Both kinds of method meet here, and both get a null self when static, whatever the caller
// passed. words may be null for a method without arguments, as run_implicit relies on. A block
// without a record, or a non-native method without a body, yields 0 and raises nothing.
Word invoke(ExecEnv *ee, const methodblock *mb, HObject *self, const Word *words) {
  MethodInfo *mi = info(mb);
  ee = env_or_current(ee);
  if (mi == nullptr) return 0;
  if (mi->native) return run_native(ee, mb, *mi, mi->is_static ? nullptr : self, words);
  if (!mi->body) return 0;
  Call c(ee, mb, mi->is_static ? nullptr : self, words, mi->sig.words);
  return normalised_result(mi->sig.result, mi->body(c));
}

methodblock *find_constructor(ExecEnv *ee, ClassClass *cc, std::string_view sig, bool &implicit) {
  implicit = false;
  // Declared constructors are compared by full descriptor, so "(I)" must become "(I)V" before the
  // search.
  const std::string s = normalised_signature(sig);
  methodblock *mb = find_declared(cc, "<init>", s);
  if (mb != nullptr) return mb;
  // A failed search has two meanings that must be kept apart. A class declaring only (I)V has no
  // no-argument constructor, and asking for ()V is an error; a class declaring none gets the
  // implicit one.
  bool declares_any = false;
  for (int k = 0; k < cc->methods_count; ++k)
    declares_any = declares_any || std::string_view(cc->methods[k].fb.name) == "<init>";
  if (!declares_any && s == "()V") {
    implicit = true;
    return nullptr;
  }
  no_such_method(ee, cc, "<init>", s.c_str());
  return nullptr;
}

namespace {

// The no-argument initialisation of a class that declares no constructor:
// its superclass's, as the implicit default constructor does.
void run_implicit(ExecEnv *ee, ClassClass *cc, HObject *obj) {
  // The nearest superclass that declares a constructor decides. Classes without one are passed
  // over, since their implicit constructor would only go further up. If C and B declare none and A
  // declares ()V, creating a C runs A's once on the new object. If no superclass declares one, the
  // object stays zeroed.
  for (ClassClass *s = cc->superclass; s != nullptr; s = s->superclass) {
    methodblock *mb = find_declared(s, "<init>", "()V");
    if (mb != nullptr) {
      invoke(ee, mb, obj, nullptr);
      return;
    }
    // Constructors exist here but not ()V, so the walk must stop with an error; going on would
    // skip this class's initialisation.
    for (int k = 0; k < s->methods_count; ++k)
      if (std::string_view(s->methods[k].fb.name) == "<init>") {
        no_such_method(ee, s, "<init>", "()V");
        return;
      }
  }
}

}  // namespace

HObject *run_constructor(ExecEnv *ee, ClassClass *cc, const methodblock *ctor, const Word *words) {
  ee = env_or_current(ee);
  HObject *obj = allocate_object(cc);
  if (obj == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  // Only an exception raised during construction makes the result null. One already pending on
  // entry is not blamed on the constructor, and the object is then returned.
  const char before = ee->exceptionKind;
  if (ctor != nullptr)
    invoke(ee, ctor, obj, words);
  else
    run_implicit(ee, cc, obj);
  // A constructor that raised leaves no object behind.
  if (before <= 0 && ee->exceptionKind > 0) return nullptr;
  return obj;
}

}  // namespace vm::internal

// ---- the C++ interface ------------------------------------------------------------------

namespace vm {

using namespace internal;

ClassClass *Call::declaring_class() const { return mb_ != nullptr ? mb_->fb.clazz : nullptr; }

// Counts parameters, not words: (IJ)V gives 2 although its arguments fill three words.
int Call::arg_count() const {
  const MethodInfo *mi = info(mb_);
  return mi != nullptr ? static_cast<int>(mi->sig.params.size()) : 0;
}

Word Call::param_word(int k) const {
  const MethodInfo *mi = info(mb_);
  if (mi == nullptr || k < 0 || k >= static_cast<int>(mi->sig.params.size())) return 0;
  // Parameter numbers and word numbers part after a J or D: in (JI)V parameter 1 is at word 2. For
  // a J or D this is the low half only.
  return words_[mi->sig.offsets[static_cast<size_t>(k)]];
}

int64_t Call::long_arg(int k) const {
  const MethodInfo *mi = info(mb_);
  if (mi == nullptr || k < 0 || k >= static_cast<int>(mi->sig.params.size())) return 0;
  const int w = mi->sig.offsets[static_cast<size_t>(k)];
  // Keeps the read inside the words when the last parameter has a single word, as in (I)V. The
  // type itself is not checked, so k must name a J or D.
  if (w + 1 >= nwords_) return 0;
  return long_from_words(words_[w], words_[w + 1]);
}

float Call::float_arg(int k) const { return Value(param_word(k)).as_float(); }

namespace {

// Fills words (info(mb)->sig.words of them) from call()'s arguments.
bool prepare(ExecEnv *ee, const methodblock *mb, const Word *args, int n, uint32_t long_mask, Word *words) {
  const MethodInfo *mi = info(mb);
  // On failure the words are left unfilled, so callers must return without invoking; the exception
  // is pending by then.
  if (!expand_arguments(mi->sig, args, n, long_mask, words)) {
    std::string text = std::string(mb->fb.clazz->name) + "." + mb->fb.name + mb->fb.signature +
                       ": wrong number of argument words";
    report("%s", text.c_str());
    SignalError(ee, "java/lang/IllegalArgumentException", text.c_str());
    return false;
  }
  return true;
}

}  // namespace

Value Call::call_super_words(const char *name, const char *signature, const Word *args, int n,
                             uint32_t long_mask) const {
  // The search starts above the class that declares the running method, not above the object's
  // class. If B's method runs on an object of its subclass C, starting from C's superclass would
  // find B's method again and recurse.
  ClassClass *declaring = declaring_class();
  ClassClass *super = declaring != nullptr ? declaring->superclass : nullptr;
  // self_ is null in a static method, which therefore has no super call to make.
  if (super == nullptr || self_ == nullptr) {
    no_such_method(ee_, super, name, signature);
    return Value();
  }
  methodblock *mb = nullptr;
  // Constructors are not inherited, so only those the superclass itself declares count. Other
  // names go through its dispatch table.
  if (std::string_view(name) == "<init>") {
    bool implicit = false;
    mb = find_constructor(ee_, super, signature, implicit);
    if (mb == nullptr) {
      if (implicit) run_implicit(ee_, super, self_);
      // Either the implicit constructor has run on self_, or find_constructor has left its error
      // pending.
      return Value();
    }
  } else {
    mb = lookup_virtual(super, name, signature);
    if (mb == nullptr) {
      no_such_method(ee_, super, name, signature);
      return Value();
    }
  }
  SmallBuffer<Word> words(static_cast<size_t>(info(mb)->sig.words));
  if (!prepare(ee_, mb, args, n, long_mask, words.data())) return Value();
  // The method found is run as it is, without another lookup in self_'s class, so an override
  // there does not take the call.
  return Value(invoke(ee_, mb, self_, words.data()));
}

Value call_words(HObject *obj, const char *name, const char *signature, const Word *args, int n,
                 uint32_t long_mask) {
  ExecEnv *ee = EE();
  if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return Value();
  }
  // The search uses the object's own class, so an overriding method wins over the one the caller
  // may have had in mind.
  methodblock *mb = lookup_virtual(obj->cls, name, signature);
  if (mb == nullptr) {
    no_such_method(ee, obj->cls, name, signature);
    return Value();
  }
  SmallBuffer<Word> words(static_cast<size_t>(info(mb)->sig.words));
  if (!prepare(ee, mb, args, n, long_mask, words.data())) return Value();
  return Value(invoke(ee, mb, obj, words.data()));
}

Value call_static_words(std::string_view cls, const char *name, const char *signature, const Word *args,
                        int n, uint32_t long_mask) {
  ExecEnv *ee = EE();
  ClassClass *cc = find_class(cls);
  if (cc == nullptr) {
    // A string_view need not end in a terminator, so the name is copied; the temporary lasts until
    // SignalError returns.
    SignalError(ee, "java/lang/NoClassDefFoundError", std::string(cls).c_str());
    return Value();
  }
  methodblock *mb = lookup_static(cc, name, signature);
  if (mb == nullptr) {
    no_such_method(ee, cc, name, signature);
    return Value();
  }
  SmallBuffer<Word> words(static_cast<size_t>(info(mb)->sig.words));
  if (!prepare(ee, mb, args, n, long_mask, words.data())) return Value();
  return Value(invoke(ee, mb, nullptr, words.data()));
}

HObject *construct_words(std::string_view cls, const char *signature, const Word *args, int n,
                         uint32_t long_mask) {
  ExecEnv *ee = EE();
  ClassClass *cc = find_class(cls);
  if (cc == nullptr) {
    SignalError(ee, "java/lang/NoClassDefFoundError", std::string(cls).c_str());
    return nullptr;
  }
  bool implicit = false;
  methodblock *ctor = find_constructor(ee, cc, signature, implicit);
  if (ctor == nullptr && !implicit) return nullptr;
  SmallBuffer<Word> words(ctor != nullptr ? static_cast<size_t>(info(ctor)->sig.words) : 0);
  // Arguments are checked before run_constructor allocates, because the heap keeps every block
  // until the process ends and a bad call should not add one.
  if (ctor != nullptr && !prepare(ee, ctor, args, n, long_mask, words.data())) return nullptr;
  if (ctor == nullptr && n != 0) return nullptr;
  return run_constructor(ee, cc, ctor, words.data());
}

}  // namespace vm

// ---- the C interface ----------------------------------------------------------------------

using namespace vm::internal;
using vm::Word;

extern "C" {

long execute_java_dynamic_method(ExecEnv *ee, HObject *obj, const char *name, const char *sig, ...) {
  ee = env_or_current(ee);
  if (obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return 0;
  }
  if (name == nullptr || sig == nullptr) {
    no_such_method(ee, obj->cls, name, sig);
    return 0;
  }
  methodblock *mb = lookup_virtual(obj->cls, name, sig);
  if (mb == nullptr) {
    no_such_method(ee, obj->cls, name, sig);
    return 0;
  }
  SmallBuffer<Word> words(static_cast<size_t>(info(mb)->sig.words));
  va_list ap;
  va_start(ap, sig);
  // The variadic list can only be read once the method is known, as its signature gives the number
  // and types of the arguments.
  read_words(info(mb)->sig, ap, words.data());
  va_end(ap);
  return static_cast<long>(invoke(ee, mb, obj, words.data()));
}

long do_execute_java_method(ExecEnv *ee, void *obj, const char *name, const char *sig, struct methodblock *mb,
                            int isStaticCall, ...) {
  ee = env_or_current(ee);
  // A caller that passes a method block skips the lookup; name, sig and isStaticCall are then not
  // consulted.
  if (mb == nullptr) {
    if (name == nullptr || sig == nullptr) {
      no_such_method(ee, nullptr, name, sig);
      return 0;
    }
    if (isStaticCall) {
      // A static call names the class block in place of an object.
      mb = lookup_static(static_cast<ClassClass *>(obj), name, sig);
    } else if (obj != nullptr) {
      mb = lookup_virtual(static_cast<HObject *>(obj)->cls, name, sig);
    }
    // Still null if the lookup failed or an instance call had no object. The latter is a
    // NullPointerException; a static call with a null class fails its lookup and is reported with
    // "?" as its class.
    if (mb == nullptr) {
      if (!isStaticCall && obj == nullptr)
        SignalError(ee, "java/lang/NullPointerException", nullptr);
      else
        no_such_method(ee, isStaticCall ? static_cast<ClassClass *>(obj) : static_cast<HObject *>(obj)->cls,
                       name, sig);
      return 0;
    }
  }
  MethodInfo *mi = info(mb);
  if (mi == nullptr) return 0;
  // The method's own record decides here, not isStaticCall, because a method block passed in
  // directly has not been matched against that flag.
  if (!mi->is_static && obj == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return 0;
  }
  SmallBuffer<Word> words(static_cast<size_t>(mi->sig.words));
  va_list ap;
  va_start(ap, isStaticCall);
  read_words(mi->sig, ap, words.data());
  va_end(ap);
  return static_cast<long>(
      invoke(ee, mb, mi->is_static ? nullptr : static_cast<HObject *>(obj), words.data()));
}

HObject *execute_java_constructor(ExecEnv *ee, const char *classname, ClassClass *cb, const char *sig, ...) {
  ee = env_or_current(ee);
  // A class block takes precedence over the name, which is looked up only without one.
  ClassClass *cc = cb != nullptr ? cb : (classname != nullptr ? vm::find_class(classname) : nullptr);
  if (cc == nullptr) {
    SignalError(ee, "java/lang/NoClassDefFoundError", classname);
    return nullptr;
  }
  bool implicit = false;
  methodblock *ctor = find_constructor(ee, cc, sig != nullptr ? sig : "()V", implicit);
  if (ctor == nullptr && !implicit) return nullptr;
  SmallBuffer<Word> words(ctor != nullptr ? static_cast<size_t>(info(ctor)->sig.words) : 0);
  // The implicit constructor takes no arguments, so there is no signature to read by and the
  // variadic list is left alone.
  if (ctor != nullptr) {
    va_list ap;
    va_start(ap, sig);
    read_words(info(ctor)->sig, ap, words.data());
    va_end(ap);
  }
  return run_constructor(ee, cc, ctor, words.data());
}

}  // extern "C"
