// Fields, strings and arrays as C++ sees them.
//
// A java.lang.String is {value (char[]), offset, count}. Conversions read
// only the part of value that exists: a damaged offset or count is cut to
// the array, never followed outside it.
#include <atomic>
#include <cstring>

#include "internal.h"

namespace vm {

using namespace internal;

// ---- fields ---------------------------------------------------------------------

namespace {

// The instance data as an array of words, indexed by a field's word index. Nothing is checked
// here: the accessors call usable first.
Word *words_of(const HObject *obj) { return static_cast<Word *>(obj->obj); }

// A field word is read and written whole, as a VM's word-sized field
// accesses are: threads may read a field while another writes it. Relaxed:
// the order of other memory is the monitors' business.
Word load_word(const HObject *obj, int i) {
  // atomic_ref gives one whole access to a word that is otherwise plain memory, so a racing reader
  // gets the old value or the new one, not a mixture.
  return std::atomic_ref<Word>(words_of(obj)[i]).load(std::memory_order_relaxed);
}
void store_word(const HObject *obj, int i, Word w) {
  std::atomic_ref<Word>(words_of(obj)[i]).store(w, std::memory_order_relaxed);
}

// A reference field publishes the object it names: a thread that reads the
// reference sees the object as it was made (a string's characters, say), as
// Java's final fields of immutable objects guarantee. On the usual machines
// these are the same plain loads and stores.
Word load_ref_word(const HObject *obj, int i) {
  return std::atomic_ref<Word>(words_of(obj)[i]).load(std::memory_order_acquire);
}
void store_ref_word(const HObject *obj, int i, Word w) {
  std::atomic_ref<Word>(words_of(obj)[i]).store(w, std::memory_order_release);
}

// The field's word index in obj, or -1 when it cannot be used.
int usable(const HObject *obj, const Field &f, int words) {
  // Type 0 marks a plain object. Arrays carry an element code there, such as T_INT, and are
  // refused because their storage holds elements, not fields.
  if (obj == nullptr || !f.valid() || obj->cls == nullptr || obj->type != 0) return -1;
  // The field's last word must lie inside the instance. With instance_words 4, a two-word field at
  // index 2 passes (4 > 4 is false) and one at index 3 is refused (5 > 4).
  if (f.word_index() + words > obj->cls->instance_words) return -1;
  return f.word_index();
}

// A null object is passed over without a report, since usable stops the accessor anyway. An
// unknown name is reported, and the invalid Field then makes a read give zero and a write do
// nothing.
Field by_name(const HObject *obj, std::string_view name) {
  if (obj == nullptr) return Field();
  Field f = Field::find(obj->cls, name);
  if (!f.valid())
    report("class %s has no field %.*s", class_name(obj), static_cast<int>(name.size()), name.data());
  return f;
}

}  // namespace

// An unusable field reads as 0, which the caller cannot tell from a stored 0.
Word get_word(const HObject *obj, const Field &f) {
  const int i = usable(obj, f, 1);
  return i < 0 ? 0 : load_word(obj, i);
}

void set_word(HObject *obj, const Field &f, Word w) {
  const int i = usable(obj, f, 1);
  if (i >= 0) store_word(obj, i, w);
}

int32_t get_int(const HObject *obj, const Field &f) { return static_cast<int32_t>(get_word(obj, f)); }
// The conversion to Word extends the sign, so -1 sets every bit of the word; get_int cuts it back
// to the low 32 bits.
void set_int(HObject *obj, const Field &f, int32_t v) { set_word(obj, f, v); }
bool get_bool(const HObject *obj, const Field &f) { return get_int(obj, f) != 0; }
void set_bool(HObject *obj, const Field &f, bool v) { set_word(obj, f, v ? 1 : 0); }

// The two words are loaded one after the other. Each is whole, but a set_long running at the same
// time may be seen half done, which Java allows for a long that is not volatile.
int64_t get_long(const HObject *obj, const Field &f) {
  const int i = usable(obj, f, 2);
  return i < 0 ? 0 : long_from_words(load_word(obj, i), load_word(obj, i + 1));
}

void set_long(HObject *obj, const Field &f, int64_t v) {
  // Room for both words is checked before the first store, so a refused write leaves the object as
  // it was.
  const int i = usable(obj, f, 2);
  if (i < 0) return;
  store_word(obj, i, long_low_word(v));
  store_word(obj, i + 1, long_high_word(v));
}

float get_float(const HObject *obj, const Field &f) { return Value(get_word(obj, f)).as_float(); }

void set_float(HObject *obj, const Field &f, float v) {
  // canonical_word with 'F' is also what expand_arguments applies to float arguments, so a float
  // has the same form in a field as in an argument.
  set_word(obj, f, canonical_word('F', detail::to_word(v)));
}

// The acquire load pairs with the release store in set_ref. Going through get_word instead would
// lose that order, and a reader could see the reference before the object's contents.
HObject *get_ref(const HObject *obj, const Field &f) {
  const int i = usable(obj, f, 1);
  return i < 0 ? nullptr : reinterpret_cast<HObject *>(load_ref_word(obj, i));
}
void set_ref(HObject *obj, const Field &f, HObject *v) {
  const int i = usable(obj, f, 1);
  if (i >= 0) store_ref_word(obj, i, reinterpret_cast<Word>(v));
}
// Pointers take the relaxed path, unlike references: a thread that reads one needs some other
// synchronisation before it relies on what the pointer leads to.
void *get_ptr(const HObject *obj, const Field &f) { return reinterpret_cast<void *>(get_word(obj, f)); }
void set_ptr(HObject *obj, const Field &f, void *v) { set_word(obj, f, reinterpret_cast<Word>(v)); }

// The overloads by name search for the field on every call, then use the Field overload. Code that
// touches one field often does better to keep the Field.
Word get_word(const HObject *obj, std::string_view n) { return get_word(obj, by_name(obj, n)); }
void set_word(HObject *obj, std::string_view n, Word w) { set_word(obj, by_name(obj, n), w); }
int32_t get_int(const HObject *obj, std::string_view n) { return get_int(obj, by_name(obj, n)); }
void set_int(HObject *obj, std::string_view n, int32_t v) { set_int(obj, by_name(obj, n), v); }
bool get_bool(const HObject *obj, std::string_view n) { return get_bool(obj, by_name(obj, n)); }
void set_bool(HObject *obj, std::string_view n, bool v) { set_bool(obj, by_name(obj, n), v); }
int64_t get_long(const HObject *obj, std::string_view n) { return get_long(obj, by_name(obj, n)); }
void set_long(HObject *obj, std::string_view n, int64_t v) { set_long(obj, by_name(obj, n), v); }
float get_float(const HObject *obj, std::string_view n) { return get_float(obj, by_name(obj, n)); }
void set_float(HObject *obj, std::string_view n, float v) { set_float(obj, by_name(obj, n), v); }
HObject *get_ref(const HObject *obj, std::string_view n) { return get_ref(obj, by_name(obj, n)); }
void set_ref(HObject *obj, std::string_view n, HObject *v) { set_ref(obj, by_name(obj, n), v); }
void *get_ptr(const HObject *obj, std::string_view n) { return get_ptr(obj, by_name(obj, n)); }
void set_ptr(HObject *obj, std::string_view n, void *v) { set_ptr(obj, by_name(obj, n), v); }

// The bits are reread as a float, not converted: 0x3F800000 gives 1.0f, where a cast would give
// 1065353216.
float Value::as_float() const {
  stack_item s{};
  s.i = w_;
  return s.f;
}

// ---- arrays ----------------------------------------------------------------------

HObject *new_array(int type, int length) { return allocate_array(type, length); }

namespace {

// A view of the array's own storage, so writes through it change the array. A null array, another
// element type and length 0 all give an empty span, which callers can loop over without a check.
template <class T>
std::span<T> elements(HObject *array, int type) {
  if (array == nullptr || array->type != type || array->length <= 0) return {};
  return {static_cast<T *>(array->obj), static_cast<size_t>(array->length)};
}

}  // namespace

std::span<int8_t> byte_elements(HObject *a) { return elements<int8_t>(a, T_BYTE); }
std::span<int32_t> int_elements(HObject *a) { return elements<int32_t>(a, T_INT); }
std::span<uint16_t> char_elements(HObject *a) { return elements<uint16_t>(a, T_CHAR); }
std::span<HObject *> ref_elements(HObject *a) { return elements<HObject *>(a, T_CLASS); }

HObject *make_byte_array(std::span<const int8_t> bytes) {
  // Checked before the cast to int: a size of 2^32 + 5 would be cast to 5, and memcpy would then
  // run far past the array.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  HObject *a = allocate_array(T_BYTE, static_cast<int>(bytes.size()));
  // An empty span may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (a != nullptr && !bytes.empty()) std::memcpy(a->obj, bytes.data(), bytes.size());
  return a;
}

HObject *make_int_array(std::span<const int32_t> values) {
  if (values.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  HObject *a = allocate_array(T_INT, static_cast<int>(values.size()));
  // The array length counts elements but memcpy counts bytes: 3 values are 12 bytes.
  if (a != nullptr && !values.empty()) std::memcpy(a->obj, values.data(), values.size_bytes());
  return a;
}

// ---- strings ---------------------------------------------------------------------

namespace {

// The characters of s that exist: value[offset .. offset+count) cut to value.
const ClassClass *string_class() {
  // Looked up on the first call and kept; the language makes this initialisation run once even
  // when threads race to it.
  static const ClassClass *cc = find_class("java/lang/String");  // never undefined
  return cc;
}

std::span<const uint16_t> string_chars(const HObject *s) {
  // The class must be String itself, compared by pointer, because the three words below are read
  // by position and would mean something else in another class.
  if (s == nullptr || s->type != 0 || s->cls == nullptr || s->cls != string_class()) return {};
  const Word *w = static_cast<const Word *>(s->obj);
  const auto *value = reinterpret_cast<const HObject *>(w[0]);
  // Each word is first cut to a Java int, so a negative value stays negative, then widened so that
  // the arithmetic below cannot overflow.
  const int64_t offset = static_cast<int32_t>(w[1]);
  const int64_t count = static_cast<int32_t>(w[2]);
  if (value == nullptr || value->type != T_CHAR || offset < 0 || count <= 0) return {};
  const int64_t length = value->length;
  if (offset >= length) return {};
  // With length 10, offset 7 and count 5, only 3 characters remain, so n is 3. The offset is
  // already known to be below length, so the difference is at least 1.
  const int64_t n = count < length - offset ? count : length - offset;
  return {static_cast<const uint16_t *>(value->obj) + offset, static_cast<size_t>(n)};
}

// Copies n characters from chars or, when chars is null, from bytes, each byte becoming one
// character from 0 to 255. Returns null when the class or either allocation fails.
HObject *string_from(const uint16_t *chars, size_t n, const uint8_t *bytes) {
  ClassClass *cc = find_class("java/lang/String");
  if (cc == nullptr || n > static_cast<size_t>(INT32_MAX)) return nullptr;
  HObject *value = allocate_array(T_CHAR, static_cast<int>(n));
  if (value == nullptr) return nullptr;
  auto *dst = static_cast<uint16_t *>(value->obj);
  for (size_t k = 0; k < n; ++k) dst[k] = chars != nullptr ? chars[k] : bytes[k];
  HObject *s = allocate_object(cc);
  if (s == nullptr) return nullptr;
  // Plain stores are enough while no other thread can know s; set_ref's release store makes these
  // words visible when the string is put in a field.
  Word *w = static_cast<Word *>(s->obj);
  w[0] = reinterpret_cast<Word>(value);
  w[1] = 0;
  w[2] = static_cast<Word>(n);
  return s;
}

}  // namespace

// No UTF-8 decoding: the two bytes C3 A9 become two characters, 0xC3 and 0xA9.
HObject *make_string(std::string_view bytes) {
  return string_from(nullptr, bytes.size(), reinterpret_cast<const uint8_t *>(bytes.data()));
}

HObject *make_string(std::u16string_view chars) {
  return string_from(reinterpret_cast<const uint16_t *>(chars.data()), chars.size(), nullptr);
}

std::string to_std_string(const HObject *s) {
  const auto chars = string_chars(s);
  std::string out(chars.size(), '\0');
  // Keeps the low byte only: 0x20AC becomes 0xAC. Text made from bytes by make_string comes back
  // unchanged, zero bytes included.
  for (size_t k = 0; k < chars.size(); ++k) out[k] = static_cast<char>(chars[k] & 0xFF);
  return out;
}

std::u16string to_u16string(const HObject *s) {
  const auto chars = string_chars(s);
  return std::u16string(chars.begin(), chars.end());
}

}  // namespace vm

extern "C" {

// Exactly len bytes are taken, so str needs no terminator. A null str is accepted only with len 0
// and gives an empty string.
HObject *makeJavaString(const char *str, int len) {
  if (len < 0 || (str == nullptr && len > 0)) return nullptr;
  return vm::make_string(std::string_view(str != nullptr ? str : "", static_cast<size_t>(len)));
}

// The length after cutting to the array, so it agrees with what the conversions return; 0 for null
// or an object that is not a String.
int javaStringLength(HObject *s) { return static_cast<int>(vm::string_chars(s).size()); }

char *javaString2CString(HObject *s, char *buf, int size) {
  if (buf == nullptr || size <= 0) return buf;
  const auto chars = vm::string_chars(s);
  // One place is kept for the terminator: size 4 and "hello" give "hel". The check above makes
  // size at least 1, so the subtraction cannot wrap.
  const size_t n =
      chars.size() < static_cast<size_t>(size) - 1 ? chars.size() : static_cast<size_t>(size) - 1;
  for (size_t k = 0; k < n; ++k) buf[k] = static_cast<char>(chars[k] & 0xFF);
  buf[n] = '\0';
  return buf;
}

}  // extern "C"
