// Classes: definition from a ClassBuilder, the registry by name, method
// tables and field layout.
//
// A class's instance words are its superclass's followed by its own fields
// in declaration order. Its dispatch table (ClassClass.methodtable) is the
// superclass's table with overriding methods put in the slots they
// override and new methods appended; every entry's fb.ID is
// NameAndTypeToHash(name, signature). Classes are never undefined.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <shared_mutex>

#include "internal.h"

namespace vm::internal {

namespace {

// Turns ClassBuilders into ClassClass records with field offsets and dispatch tables, and finds
// them again by name. Registrations made before the first lookup wait as functions in pending;
// ensure_classes runs them, queue_batch moves the builders to waiting, and find_class_locked_free
// defines each when it is first asked for. Definition runs under define_lock, which is recursive
// because defining a class looks up its superclass and may define that too. The map of finished
// classes is guarded by m, which is taken after define_lock where both are needed, so code holding
// m must not start a definition.
struct Registry {
  std::shared_mutex m;
  std::unordered_map<std::string, ClassInfo *> classes;
  // Definition of pending registrations runs under this lock, so that a
  // registration arriving meanwhile waits for the batch.
  std::recursive_mutex define_lock;
  std::vector<std::function<ClassBuilder()>> pending;
  // The registered classes not defined yet, by name (under define_lock):
  // each is defined when first looked up, after its superclasses, so that
  // a program pays only for the classes it uses.
  std::unordered_map<std::string, ClassBuilder> waiting;
  // Written with both define_lock and m held, so holding either one is enough to read it.
  bool initialised = false;
  ClassClass *arrays[T_LONG + 1] = {};
  std::mutex arrays_m;
};

// A static local is set up by its first caller, so a ClassRegistration built during static
// initialisation can use it whatever the order of the translation units.
Registry &registry() {
  static Registry *r = new Registry;  // lives as long as the process (heap.cpp)
  return *r;
}

// The pointer must survive later calls, so strings has to be a container whose push_back leaves
// its elements in place; a vector would move short strings and leave fb.name dangling.
const char *keep(ClassInfo &ci, std::string s) {
  ci.strings.push_back(std::move(s));
  return ci.strings.back().c_str();
}

// The bootstrap classes the VM itself relies on, used when no registration
// brings them (the Java-side library defines them with their methods).
ClassBuilder bootstrap_object() { return ClassBuilder("java/lang/Object"); }
ClassBuilder bootstrap_string() {
  return ClassBuilder("java/lang/String").field("value", "[C").field("offset", "I").field("count", "I");
}

// The offset test also fails when the superclass has instance words of its own, since the three
// fields would then start after them instead of at word 0.
bool string_layout_ok(const ClassInfo &ci) {
  const char *const names[] = {"value", "offset", "count"};
  const char *const sigs[] = {"[C", "I", "I"};
  for (int k = 0; k < 3; ++k) {
    const fieldblock *f = find_field(&ci.cc, names[k]);
    if (f == nullptr || f->offset != k || std::string_view(f->signature) != sigs[k]) return false;
  }
  return true;
}

ClassClass *define_locked(const ClassBuilder &b);

// Defines a batch of builders, each after its superclass.
void define_batch(std::vector<ClassBuilder> batch) {
  // Passes repeat while one of them removes something, so the batch may come in any order. Given C
  // extends B, B extends A, then A, the first pass defines A, the second B and the third C.
  bool progress = true;
  while (!batch.empty() && progress) {
    progress = false;
    for (auto it = batch.begin(); it != batch.end();) {
      const bool root = it->name() == "java/lang/Object";
      if (root || find_class_locked_free(it->superclass()) != nullptr) {
        // The builder leaves the batch even when define_locked refuses it; kept, it would be tried
        // and reported again in every pass.
        define_locked(*it);
        it = batch.erase(it);
        progress = true;
      } else {
        ++it;
      }
    }
  }
  for (const auto &b : batch)
    report("class %s not defined: superclass %s is not defined", b.name().c_str(), b.superclass().c_str());
}

// Puts the start's batch in waiting, with the reports its definition in one
// go would give for a name given twice or a missing superclass.
void queue_batch(std::vector<ClassBuilder> batch) {
  Registry &r = registry();
  std::vector<std::string> order;  // the batch's names, for the reports
  for (auto &b : batch) {
    if (b.name().empty()) {
      report("a class needs a name");
      continue;
    }
    const std::string name = b.name();
    if (r.waiting.contains(name) || find_class_locked_free(name) != nullptr) {
      report("class %s is defined already", name.c_str());
      continue;
    }
    r.waiting.emplace(name, std::move(b));
    order.push_back(name);
  }
  // Whether a waiting class's superclasses lead to java/lang/Object.
  std::unordered_map<std::string, bool> known;
  // Follows superclass names through waiting until one is no longer there, which then has to be
  // defined already. Lookups are made only for names not in waiting, so this check defines
  // nothing.
  std::function<bool(const std::string &)> reaches = [&](const std::string &name) {
    if (name == "java/lang/Object")
      return r.waiting.contains(name) || find_class_locked_free(name) != nullptr;
    auto it = r.waiting.find(name);
    if (it == r.waiting.end()) return find_class_locked_free(name) != nullptr;
    if (auto k = known.find(name); k != known.end()) return k->second;
    known[name] = false;  // a loop of superclasses reaches nothing
    // With A extends B and B extends A, the call for A asks B, which asks A again and gets the
    // false just stored: both become orphans and the recursion ends.
    const bool ok = reaches(it->second.superclass());
    known[name] = ok;
    return ok;
  };
  std::vector<std::string> orphans;
  for (const auto &name : order)
    if (name != "java/lang/Object" && !reaches(name)) orphans.push_back(name);
  for (const auto &name : orphans) {
    const ClassBuilder &b = r.waiting.at(name);
    report("class %s not defined: superclass %s is not defined", name.c_str(), b.superclass().c_str());
  }
  // An orphan left in waiting would be tried at its first lookup and reported a second time.
  for (const auto &name : orphans) r.waiting.erase(name);
}

// Defines the waiting class of that name (its superclasses first); null
// when none waits.
ClassClass *define_waiting(std::string_view name) {
  Registry &r = registry();
  std::lock_guard define(r.define_lock);
  auto it = r.waiting.find(std::string(name));
  if (it == r.waiting.end()) {
    // Defined meanwhile by another thread, or never registered.
    std::shared_lock lock(r.m);
    auto c = r.classes.find(std::string(name));
    return c != r.classes.end() ? &c->second->cc : nullptr;
  }
  // The builder has to leave waiting before define_locked, which looks the name up to spot
  // duplicates: if still listed, it would be sent back here without end.
  ClassBuilder b = std::move(it->second);
  r.waiting.erase(it);
  if (b.name() != "java/lang/Object") (void)find_class_locked_free(b.superclass());
  return define_locked(b);
}

// Builds the class in private and registers it as the last step, so a refusal just returns null,
// the unique_ptr frees the unfinished class and no other thread sees it. The caller must hold
// define_lock: m is not held between the duplicate check and the insertion, so define_lock alone
// keeps a second definition of the name out.
ClassClass *define_locked(const ClassBuilder &b) {
  Registry &r = registry();
  const bool root = b.name() == "java/lang/Object";
  if (b.name().empty()) {
    report("a class needs a name");
    return nullptr;
  }
  if (find_class_locked_free(b.name()) != nullptr) {
    report("class %s is defined already", b.name().c_str());
    return nullptr;
  }
  ClassClass *super = root ? nullptr : find_class_locked_free(b.superclass());
  if (!root && super == nullptr) {
    report("class %s: superclass %s is not defined", b.name().c_str(), b.superclass().c_str());
    return nullptr;
  }

  auto ci = std::make_unique<ClassInfo>();
  ci->name = b.name();
  ci->cc.name = keep(*ci, b.name());
  ci->cc.superclass = super;
  ci->cc.vm_private = ci.get();

  // Fields.
  int words = super != nullptr ? super->instance_words : 0;
  const auto &fields = b.fields();
  ci->fields = std::make_unique<fieldblock[]>(fields.size() + 1);
  for (size_t k = 0; k < fields.size(); ++k) {
    const auto &f = fields[k];
    if (!valid_field_signature(f.signature) || f.name.empty()) {
      report("class %s: bad field %s %s", b.name().c_str(), f.name.c_str(), f.signature.c_str());
      return nullptr;
    }
    fieldblock &fb = ci->fields[k];
    fb.clazz = &ci->cc;
    fb.name = keep(*ci, f.name);
    fb.signature = keep(*ci, f.signature);
    fb.ID = NameAndTypeToHash(fb.name, fb.signature);
    fb.access = ACC_PUBLIC;
    // Counted in words: under a superclass of 3 words the first field gets offset 3, the next 3
    // plus the first one's field_words.
    fb.offset = words;
    words += field_words(f.signature);
    // Holds this class's own fields only, so reusing a superclass's field name is allowed and
    // hides that field from find_field.
    if (!ci->field_by_name.emplace(f.name, &fb).second) {
      report("class %s: field %s given twice", b.name().c_str(), f.name.c_str());
      return nullptr;
    }
  }
  ci->cc.fields = ci->fields.get();
  ci->cc.fields_count = static_cast<int>(fields.size());
  ci->cc.instance_words = words;

  // Declared methods.
  const auto &methods = b.methods();
  ci->methods = std::make_unique<methodblock[]>(methods.size() + 1);
  for (size_t k = 0; k < methods.size(); ++k) {
    const auto &m = methods[k];
    auto mi = std::make_unique<MethodInfo>();
    // The normalised form is what gets stored and hashed, so a search for a constructor has to use
    // it.
    const std::string sig = m.name == "<init>" ? normalised_signature(m.signature) : m.signature;
    if (m.name.empty() || !parse_method_signature(sig, mi->sig) ||
        (m.name == "<init>" && mi->sig.result != 'V')) {
      report("class %s: bad method %s %s", b.name().c_str(), m.name.c_str(), m.signature.c_str());
      return nullptr;
    }
    for (size_t j = 0; j < k; ++j)
      if (methods[j].name == m.name && methods[j].signature == m.signature) {
        report("class %s: method %s%s given twice", b.name().c_str(), m.name.c_str(), sig.c_str());
        return nullptr;
      }
    mi->owner = ci.get();
    mi->body = m.body;
    mi->native = (m.access & ACC_NATIVE) != 0;
    mi->is_static = (m.access & ACC_STATIC) != 0;
    if (mi->native) {
      // Method read of class a/b/C gets the stub name Java_a_b_C_read_stub.
      std::string pkg_class = b.name();
      for (char &c : pkg_class)
        if (c == '/') c = '_';
      mi->stub_name = "Java_" + pkg_class + "_" + m.name + "_stub";
    }
    methodblock &mb = ci->methods[k];
    mb.fb.clazz = &ci->cc;
    mb.fb.name = keep(*ci, m.name);
    mb.fb.signature = keep(*ci, sig);
    mb.fb.ID = NameAndTypeToHash(mb.fb.name, mb.fb.signature);
    mb.fb.access = ACC_PUBLIC | m.access;
    mb.fb.offset = -1;
    // Words, not parameters, plus one for the object of an instance method: a sig.words of 3 gives
    // 3 when static, otherwise 4.
    mb.args_size = mi->sig.words + (mi->is_static ? 0 : 1);
    mb.code = mi.get();
    ci->infos.push_back(std::move(mi));
  }
  ci->cc.methods = ci->methods.get();
  ci->cc.methods_count = static_cast<int>(methods.size());

  // Dispatch table: inherited slots, overrides in place, new methods after.
  if (super != nullptr) ci->table = info(super)->table;
  // An override keeps its slot number: a superclass table of a, b and a class declaring b and c
  // give a, the new b, c. The table is a copy, so the superclass still dispatches to its own b.
  for (size_t k = 0; k < methods.size(); ++k) {
    methodblock *mb = &ci->methods[k];
    if (info(mb)->is_static || methods[k].name == "<init>") continue;
    bool overrides = false;
    for (auto &slot : ci->table)
      if (slot->fb.ID == mb->fb.ID && std::string_view(slot->fb.name) == mb->fb.name &&
          std::string_view(slot->fb.signature) == mb->fb.signature) {
        slot = mb;
        overrides = true;
      }
    if (!overrides) ci->table.push_back(mb);
  }
  for (methodblock *mb : ci->table) {
    // Two different methods under one hash would make a search by hash
    // find the wrong one: refuse the class rather than mis-dispatch.
    auto [lo, hi] = ci->dispatch.equal_range(mb->fb.ID);
    // Overrides replaced the inherited slot and repeated methods were refused above, so an entry
    // already under this ID has a different name or signature.
    for (auto it = lo; it != hi; ++it) {
      report("class %s: %s%s and %s%s share a method hash", b.name().c_str(), mb->fb.name, mb->fb.signature,
             it->second->fb.name, it->second->fb.signature);
      return nullptr;
    }
    ci->dispatch.emplace(mb->fb.ID, mb);
  }
  // Taken once the table is complete, as further growth could move its storage.
  ci->cc.methodtable = ci->table.data();
  ci->cc.methodtable_len = static_cast<int>(ci->table.size());

  if (b.name() == "java/lang/String" && !string_layout_ok(*ci)) {
    report("class java/lang/String must begin with the fields value [C, offset I, count I");
    return nullptr;
  }

  ClassClass *cc = &ci->cc;
  std::unique_lock lock(r.m);
  r.classes.emplace(b.name(), ci.release());
  return cc;
}

}  // namespace

// A miss goes on to define_waiting, which may define the class and its superclasses, so the caller
// must not hold m. Pending registrations are not run here.
ClassClass *find_class_locked_free(std::string_view name) {
  Registry &r = registry();
  {
    std::shared_lock lock(r.m);
    auto it = r.classes.find(std::string(name));
    if (it != r.classes.end()) return &it->second->cc;
  }
  return define_waiting(name);
}

void ensure_classes() {
  Registry &r = registry();
  {
    std::shared_lock lock(r.m);
    if (r.initialised) return;
  }
  std::lock_guard define(r.define_lock);
  if (r.initialised) return;
  std::vector<ClassBuilder> batch;
  // These functions should only build: a class lookup from one would re-enter ensure_classes with
  // initialised still false and run the list again.
  for (auto &make : r.pending) batch.push_back(make());
  r.pending.clear();
  bool has_object = false, has_string = false;
  for (const auto &b : batch) {
    has_object = has_object || b.name() == "java/lang/Object";
    has_string = has_string || b.name() == "java/lang/String";
  }
  if (!has_object) batch.insert(batch.begin(), bootstrap_object());
  if (!has_string) batch.push_back(bootstrap_string());
  {
    std::unique_lock lock(r.m);
    r.initialised = true;  // from now on registrations define at once
  }
  // Other threads may already pass ensure_classes, as initialised is set. Their lookups miss in
  // classes and then wait for define_lock in define_waiting until the batch is queued.
  queue_batch(std::move(batch));
}

// Makes each array class on first request and keeps it in arrays alone, not in classes. The
// element_size test must turn away codes whose entry in names is null.
ClassClass *array_class(int type) {
  if (type < 0 || type > T_LONG || element_size(type) == 0) return nullptr;
  ensure_classes();
  Registry &r = registry();
  std::lock_guard lock(r.arrays_m);
  if (r.arrays[type] != nullptr) return r.arrays[type];
  static const char *const names[T_LONG + 1] = {
      nullptr, nullptr, "[Ljava/lang/Object;", nullptr, "[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};
  auto *ci = new ClassInfo;  // kept for the life of the process
  ci->name = names[type];
  ci->cc.name = keep(*ci, ci->name);
  // May take define_lock while arrays_m is held, so definition code must not call array_class.
  ci->cc.superclass = find_class_locked_free("java/lang/Object");
  ci->cc.vm_private = ci;
  ci->array_type = type;
  if (ci->cc.superclass != nullptr) {
    ci->table = info(ci->cc.superclass)->table;
    ci->dispatch = info(ci->cc.superclass)->dispatch;
  }
  ci->cc.methodtable = ci->table.data();
  ci->cc.methodtable_len = static_cast<int>(ci->table.size());
  r.arrays[type] = &ci->cc;
  return &ci->cc;
}

// Finds inherited methods without walking up, since dispatch covers the whole table. Names are
// still compared because an absent method can share a present one's hash.
methodblock *find_virtual(const ClassClass *cc, std::string_view name, std::string_view sig) {
  const ClassInfo *ci = info(cc);
  if (ci == nullptr) return nullptr;
  auto [lo, hi] = ci->dispatch.equal_range(name_and_type_hash(name, sig));
  for (auto it = lo; it != hi; ++it)
    if (it->second->fb.name == name && it->second->fb.signature == sig) return it->second;
  return nullptr;
}

// FNV-1a over the name, a separator and the signature.
unsigned name_and_type_hash(std::string_view name, std::string_view sig) {
  uint32_t h = 2166136261u;
  auto mix = [&h](std::string_view s) {
    for (char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
  };
  mix(name);
  // The separator keeps "ab" with "c" apart from "a" with "bc", which would otherwise mix the same
  // bytes.
  h ^= 0xFFu;
  h *= 16777619u;
  mix(sig);
  return h;
}

methodblock *find_declared(const ClassClass *cc, std::string_view name, std::string_view sig) {
  if (cc == nullptr) return nullptr;
  for (int k = 0; k < cc->methods_count; ++k) {
    methodblock *mb = &cc->methods[k];
    if (mb->fb.name == name && mb->fb.signature == sig) return mb;
  }
  return nullptr;
}

// An instance method that matches does not end the walk; the superclasses are still searched.
methodblock *find_static(const ClassClass *cc, std::string_view name, std::string_view sig) {
  for (; cc != nullptr; cc = cc->superclass) {
    methodblock *mb = find_declared(cc, name, sig);
    if (mb != nullptr && (mb->fb.access & ACC_STATIC) != 0) return mb;
  }
  return nullptr;
}

// Only a hit is stored, so a miss is searched afresh next time. The release store lets a thread
// that loads slot with acquire see the finished methodblock.
methodblock *search_virtual(const ClassClass *cc, const char *name, const char *sig,
                            std::atomic<methodblock *> &slot) {
  methodblock *mb = find_virtual(cc, name, sig);
  if (mb != nullptr) slot.store(mb, std::memory_order_release);
  return mb;
}

methodblock *search_static(const ClassClass *cc, const char *name, const char *sig,
                           std::atomic<methodblock *> &slot) {
  methodblock *mb = find_static(cc, name, sig);
  if (mb != nullptr) slot.store(mb, std::memory_order_release);
  return mb;
}

// The nearest declaration wins. An inherited offset holds for cc too, as its instance words begin
// with the superclass's.
const fieldblock *find_field(const ClassClass *cc, std::string_view name) {
  const std::string n(name);
  for (; cc != nullptr; cc = cc->superclass) {
    const ClassInfo *ci = info(cc);
    auto it = ci->field_by_name.find(n);
    if (it != ci->field_by_name.end()) return it->second;
  }
  return nullptr;
}

void report(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::fputs("KOVAI_G: ", stderr);
  std::vfprintf(stderr, fmt, ap);
  std::fputc('\n', stderr);
  va_end(ap);
}

}  // namespace vm::internal

// ---- the C++ interface ----------------------------------------------------------

namespace vm {

using namespace internal;

// The default superclass applies even to java/lang/Object itself, so definition code tests for
// that name before using superclass().
ClassBuilder::ClassBuilder(std::string name) : name_(std::move(name)), super_("java/lang/Object") {}

ClassBuilder &ClassBuilder::extends(std::string superclass) {
  super_ = std::move(superclass);
  return *this;
}

ClassBuilder &ClassBuilder::field(std::string name, std::string signature) {
  fields_.push_back({std::move(name), std::move(signature)});
  return *this;
}

ClassBuilder &ClassBuilder::add_method(std::string name, std::string signature, MethodBody body,
                                       unsigned access) {
  methods_.push_back({std::move(name), std::move(signature), std::move(body), access});
  return *this;
}

ClassBuilder &ClassBuilder::native_method(std::string name, std::string signature) {
  return add_method(std::move(name), std::move(signature), {}, ACC_NATIVE);
}

ClassBuilder &ClassBuilder::static_native_method(std::string name, std::string signature) {
  return add_method(std::move(name), std::move(signature), {}, ACC_NATIVE | ACC_STATIC);
}

// Starting the registry first lets define_locked catch a name that a registration has already
// taken.
ClassClass *ClassBuilder::define() const {
  ensure_classes();
  std::lock_guard define(registry().define_lock);
  return define_locked(*this);
}

// Holding define_lock across the test and the push keeps a registration from landing in pending
// after ensure_classes has emptied it.
ClassRegistration::ClassRegistration(std::function<ClassBuilder()> make) {
  Registry &r = registry();
  std::lock_guard define(r.define_lock);
  bool now;
  {
    std::shared_lock lock(r.m);
    now = r.initialised;
  }
  if (now)
    define_batch({make()});
  else
    r.pending.push_back(std::move(make));
}

ClassClass *find_class(std::string_view name) {
  ensure_classes();
  return find_class_locked_free(name);
}

const char *class_name(const HObject *obj) {
  return (obj != nullptr && obj->cls != nullptr) ? obj->cls->name : "";
}

// A class counts as a subclass of itself; a null cls gives false.
bool is_subclass_of(const ClassClass *cls, std::string_view super) {
  for (; cls != nullptr; cls = cls->superclass)
    if (super == cls->name) return true;
  return false;
}

bool is_instance_of(const HObject *obj, std::string_view cls) {
  return obj != nullptr && is_subclass_of(obj->cls, cls);
}

HObject *new_object(std::string_view cls) {
  ClassClass *cc = find_class(cls);
  return cc != nullptr ? allocate_object(cc) : nullptr;
}

// Keeps the first signature character as the kind, so "[C" gives '['. An unknown field gives a
// default Field.
Field Field::find(const ClassClass *cls, std::string_view name) {
  const fieldblock *f = find_field(cls, name);
  return f != nullptr ? Field(f->offset, f->signature[0]) : Field();
}

Field Field::find(std::string_view cls, std::string_view name) { return find(find_class(cls), name); }

}  // namespace vm

// ---- the C interface -----------------------------------------------------------------

extern "C" {

// An unknown class gives null, with no exception signalled on ee.
ClassClass *FindClass(ExecEnv *ee, const char *name, bool resolve) {
  (void)ee;
  (void)resolve;
  if (name == nullptr) return nullptr;
  return vm::find_class(name);
}

unsigned NameAndTypeToHash(const char *name, const char *sig) {
  return vm::internal::name_and_type_hash(name != nullptr ? name : "", sig != nullptr ? sig : "");
}

}  // extern "C"
