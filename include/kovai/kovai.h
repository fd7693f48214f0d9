// The Java virtual machine's library, as the native library sees it.
//
// A word (stack item, field) is pointer sized. An object handle's first
// word points at the object's fields, one word each in declaration order (a
// Java long takes two words, low word first); an array handle's first word
// points at its elements. Arguments passed to the execute_... calls are
// words: pass each as intptr_t.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One word of the Java operand stack.
typedef union stack_item {
  intptr_t i;  // int, boolean, char: sign- or zero-extended 32-bit value
  void *p;     // object handle or native address
  float f;
} stack_item;

struct ClassClass;
struct ExecEnv;

// Every reference is a handle. For objects `obj` points at the fields; for
// arrays at the elements, and `length` is the element count.
typedef struct JHandle {
  void *obj;
  struct ClassClass *cls;
  int32_t length;  // arrays: element count; objects: 0
  int32_t type;    // arrays: the T_ code of the elements; objects: 0
} HObject;

#define unhand(h) (static_cast<HObject *>(h)->obj)
#define obj_length(h) (static_cast<HObject *>(h)->length)
#define obj_classblock(h) ((h)->cls)

// Array element types (ArrayAlloc), with the element each holds.
#define T_CLASS 2    // HObject *
#define T_BOOLEAN 4  // uint8_t
#define T_CHAR 5     // uint16_t
#define T_FLOAT 6    // float
#define T_DOUBLE 7   // double
#define T_BYTE 8     // int8_t
#define T_SHORT 9    // int16_t
#define T_INT 10     // int32_t
#define T_LONG 11    // int64_t

// ---- classes and methods -------------------------------------------------
typedef struct fieldblock {
  struct ClassClass *clazz;  // declaring class
  const char *signature;     // "(I)I", "I", "Ljava/lang/String;"
  const char *name;
  unsigned ID;      // NameAndTypeToHash(name, signature)
  unsigned access;  // ACC_ bits
  int offset;       // fields: word index in the object, superclass words included; methods: -1
} fieldblock;

#define ACC_PUBLIC 0x0001u
#define ACC_STATIC 0x0008u
#define ACC_NATIVE 0x0100u

typedef struct methodblock {
  fieldblock fb;
  int args_size;  // argument words, the receiver included for instance methods
  void *code;     // the VM's: how the method runs
} methodblock;

typedef struct ClassClass {
  const char *name;  // "java/awt/Color"
  struct ClassClass *superclass;
  methodblock *methods;  // methods declared by this class
  int methods_count;
  methodblock **methodtable;  // dispatch table: inherited methods first, overrides in place
  int methodtable_len;
  fieldblock *fields;  // instance fields declared by this class
  int fields_count;
  int instance_words;  // words of an instance, superclasses included
  void *vm_private;
} ClassClass;

// ---- execution environments and exceptions -------------------------------
typedef struct ExecEnv {
  char exceptionKind;  // above zero while an exception is pending
  void *vm_private;
} ExecEnv;

#define exceptionOccurred(ee) ((ee)->exceptionKind > 0)

ExecEnv *EE(void);  // the calling thread's environment
// Makes an exception of the named class ("java/lang/InternalError") pending
// on the environment (null: the calling thread's) and returns.
void SignalError(ExecEnv *ee, const char *ename, const char *message);
void exceptionDescribe(ExecEnv *ee);  // prints the pending exception to stderr
void exceptionClear(ExecEnv *ee);
// The class name of the exception pending on the environment
// ("java/lang/ArithmeticException"), null when none is pending. The text
// stays valid for the life of the process, also after the exception is
// cleared, so that it can be raised again on another thread.
const char *exceptionName(ExecEnv *ee);

// ---- method calls ------------------------------------------------------------
// Runs the method name/signature of obj's class on the calling thread; the
// result is the method's (an int sign-extended, a reference as a word), 0
// for void or when the call failed. An exception stays pending.
long execute_java_dynamic_method(ExecEnv *ee, HObject *obj, const char *name, const char *sig, ...);
// Runs the given method block on obj (static when isStaticCall is non-zero;
// an int, not a bool, because the variable arguments start after it).
long do_execute_java_method(ExecEnv *ee, void *obj, const char *name, const char *sig, struct methodblock *mb,
                            int isStaticCall, ...);
// New object of the class (by name, or cb when name is null) through the
// constructor of the signature ("(IIIII)"); null on failure.
HObject *execute_java_constructor(ExecEnv *ee, const char *classname, ClassClass *cb, const char *sig, ...);
ClassClass *FindClass(ExecEnv *ee, const char *name, bool resolve);
unsigned NameAndTypeToHash(const char *name, const char *sig);

// ---- arrays and strings ---------------------------------------------------------
HObject *ArrayAlloc(int type, int length);  // zeroed; null when no memory
// java.lang.String: fields value (char[]), offset, count.
HObject *makeJavaString(const char *str, int len);  // one character per byte
int javaStringLength(HObject *s);
// Copies the low byte of each character into buf, cut to size-1 bytes and
// always terminated; returns buf.
char *javaString2CString(HObject *s, char *buf, int size);

// ---- monitors ---------------------------------------------------------------------
// One re-entrant monitor per object, the one Java code synchronising on
// that object takes.
void monitorEnter(HObject *key);
void monitorExit(HObject *key);
void monitorNotify(HObject *key);
void monitorNotifyAll(HObject *key);
// Waits (the monitor held) until notified or millis ms passed (< 0: no limit).
void monitorWait(HObject *key, long millis);

// ---- threads ------------------------------------------------------------------------
// reqSuspend is written by other threads: read it with
// __atomic_load_n(&t->reqSuspend, __ATOMIC_ACQUIRE) (or sysThreadSuspendRequested)
// so that ThreadSanitizer builds see no race.
typedef struct sys_thread {
  volatile intptr_t reqSuspend;  // non-zero while a suspension is requested
  void *vm_private;
} sys_thread_t;

sys_thread_t *sysThreadSelf(void);  // null on a thread the VM does not know
// The VM may suspend the thread here; returns when it is resumed.
void sysThreadCheck(sys_thread_t *t);
int sysAtexit(void (*fn)(void));  // fn runs once at VM exit; 0 when registered

static inline intptr_t sysThreadSuspendRequested(sys_thread_t *t) {
  return t != 0 ? __atomic_load_n(&t->reqSuspend, __ATOMIC_ACQUIRE) : 0;
}

// The exported form of every native method stub.
typedef stack_item *(*native_stub_fn)(stack_item *p, ExecEnv *ee);

// A library's exported entry "DllMain", which the VM calls with reason 1
// after loading it and 0 at shut-down; it returns 1.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
typedef uint32_t (*dll_main_fn)(uint32_t hmod, uint32_t reason);

#ifdef __cplusplus
}
#endif
