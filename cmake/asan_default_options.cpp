// Built into every target of the AddressSanitizer build. LeakSanitizer's
// walk over the threads at exit crashes on this glibc's dynamic thread-local
// storage unless __tls_get_addr is left alone, so the leak check of a
// program run by hand (not only under ctest) needs this default. Options
// given in ASAN_OPTIONS still override it.
extern "C" const char *__asan_default_options() { return "intercept_tls_get_addr=0"; }
