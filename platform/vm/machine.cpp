// The machine as a whole: start, the native libraries, sysAtexit and the
// end of the process.
//
// Ending: the toolkit's server thread never returns (it waits in the window
// system's message loop), and the callback thread waits on its queue. So
// shutdown() runs the exit functions and the libraries' DllMain(0) and
// destroys nothing: every structure of the VM is made once and kept, and
// threads still blocked somewhere may go on using it while the process
// ends. exit() then ends the process with _exit, which neither waits for
// those threads nor runs destructors under their feet.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "internal.h"
#include "oryn/oryn.h"
#include "oryn/oryn_path.h"

// Sanitizer builds with AddressSanitizer also check for leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVAI_LEAK_CHECK
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KOVAI_LEAK_CHECK
#endif
#ifdef KOVAI_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace vm::internal {

namespace {

struct Library {
  HMODULE hmod;
  std::string name;
  dll_main_fn main;  // null when it exports none
};

struct Machine {
  std::mutex m;
  bool running = false;
  std::vector<Library> libraries;  // in load order
  std::vector<void (*)()> exit_functions;
  bool shut_down = false;
};

Machine &machine() {
  static Machine *m = new Machine;  // never destroyed: see the top of this file
  return *m;
}

// The module name DosLoadModule takes for what start() was given: a module
// name as it stands; a host path "/x/libNAME.so" as the Oryn path of NAME
// in its folder.
std::string module_name_for(const std::string &given) {
  const auto slash = given.rfind('/');
  if (slash == std::string::npos) return given;
  std::string file = given.substr(slash + 1);
  if (file.starts_with("lib")) file.erase(0, 3);
  if (file.ends_with(".so")) file.resize(file.size() - 3);
  std::string folder = given.substr(0, slash);
  if (folder.empty()) folder = "/";
  std::string oryn = oryn::path::to_oryn(folder);
  if (!oryn.ends_with("\\")) oryn += '\\';
  return oryn + file;
}

}  // namespace

void *find_native_symbol(const char *name) {
  std::vector<HMODULE> modules;
  {
    Machine &mc = machine();
    std::lock_guard lock(mc.m);
    for (const auto &lib : mc.libraries) modules.push_back(lib.hmod);
  }
  for (HMODULE hmod : modules) {
    PFN fn = nullptr;
    if (DosQueryProcAddr(hmod, 0, name, &fn) == NO_ERROR && fn != nullptr)
      return reinterpret_cast<void *>(fn);
  }
  return nullptr;
}

}  // namespace vm::internal

namespace vm {

using namespace internal;

Status load_library(const std::string &name_or_path) {
  const std::string module = module_name_for(name_or_path);
  char failed[260] = {};
  HMODULE hmod = 0;
  const APIRET rc = DosLoadModule(failed, sizeof failed, module.c_str(), &hmod);
  if (rc != NO_ERROR)
    return {false, "cannot load " + name_or_path + " (rc=" + std::to_string(rc) + ", " + failed + ")"};
  PFN main = nullptr;
  if (DosQueryProcAddr(hmod, 0, "DllMain", &main) != NO_ERROR) main = nullptr;
  Machine &mc = machine();
  {
    std::lock_guard lock(mc.m);
    for (const auto &lib : mc.libraries)
      if (lib.hmod == hmod) {
        DosFreeModule(hmod);  // loaded already: keep one reference
        return {};
      }
    mc.libraries.push_back({hmod, name_or_path, reinterpret_cast<dll_main_fn>(main)});
  }
  if (main != nullptr) reinterpret_cast<dll_main_fn>(main)(hmod, DLL_PROCESS_ATTACH);
  return {};
}

uint32_t library_module() {
  Machine &mc = machine();
  std::lock_guard lock(mc.m);
  return mc.libraries.empty() ? 0 : mc.libraries.front().hmod;
}

Status start(const Options &options) {
  Machine &mc = machine();
  {
    std::lock_guard lock(mc.m);
    if (mc.running) return {false, "the VM runs already"};
    mc.running = true;
  }
  ensure_classes();
  Thread::attach_current(options.main_thread_name);
  if (!options.library.empty()) return load_library(options.library);
  return {};
}

bool running() {
  Machine &mc = machine();
  std::lock_guard lock(mc.m);
  return mc.running;
}

void shutdown() {
  Machine &mc = machine();
  std::vector<void (*)()> functions;
  std::vector<Library> libraries;
  {
    std::lock_guard lock(mc.m);
    if (mc.shut_down) return;
    mc.shut_down = true;
    functions.swap(mc.exit_functions);
    libraries = mc.libraries;
  }
  for (auto it = functions.rbegin(); it != functions.rend(); ++it) (*it)();
  for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
    if (it->main != nullptr) it->main(it->hmod, DLL_PROCESS_DETACH);
  std::lock_guard lock(mc.m);
  mc.running = false;
}

void exit(int code) {
  shutdown();
  std::fflush(nullptr);
  // _exit skips LeakSanitizer's check at the end of the process: run it
  // here, while the threads still blocked somewhere keep what they hold
  // reachable. It ends the process itself when it finds a leak.
#ifdef KOVAI_LEAK_CHECK
  __lsan_do_leak_check();
#endif
  _exit(code);
}

}  // namespace vm

extern "C" int sysAtexit(void (*fn)(void)) {
  if (fn == nullptr) return -1;
  vm::internal::Machine &mc = vm::internal::machine();
  std::lock_guard lock(mc.m);
  if (mc.shut_down) return -1;  // too late: the exit functions have run
  mc.exit_functions.push_back(fn);
  return 0;
}
