// Built into every target of the ThreadSanitizer build. Debian ships
// cpp-httplib as a compiled library that is not instrumented: its threads'
// atomics and locks inside it are invisible to the sanitizer, so the reads
// and writes it makes through intercepted calls (memcmp, operator new) look
// unordered. Interceptors called from that library alone are ignored; races
// in our code that uses it are still reported.
extern "C" const char *__tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
