// Modules (shared objects) and their resources.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "handle_table.h"
#include "internal.h"
#include "oryn/oryn_path.h"

namespace oryn::detail {
namespace {

// One loaded shared object. The entry owns a single dlopen reference however often the module is
// loaded; refs is counted on top of it, and the DosFreeModule that brings refs to zero closes dl.
struct Module {
  std::string base;       // upper-case module name, "KOVAW_G"
  // Identity of the module: names or symbolic links that resolve to the same file share one entry.
  std::string host_path;  // real path of the shared object
  void *dl = nullptr;
  unsigned refs = 1;
};

// The module table and the loader are guarded by one lock, so that two
// threads loading the same module get one handle.
std::mutex &module_lock() {
  // Allocated once and never deleted, so the lock stays usable during static destruction at exit.
  // It is not recursive: helpers called with it held must not take it again.
  static auto *m = new std::mutex;
  return *m;
}

HandleTable<Module> &modules() {
  static auto *table = new HandleTable<Module>(handles::Kind::Module);
  return *table;
}

// Resolves symbolic links and relative parts. When realpath fails, the path comes back unchanged,
// so a result does not prove that the file exists.
std::string real_path(const std::string &path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

// "/x/libA.so" gives "/x" and "libA.so" gives ".". "/libA.so" gives an empty string; DosLoadModule
// then adds "/" and still looks in the root.
std::string folder_of(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Takes both separators, as it is given host paths as well as names with backslashes. A name that
// ends in a separator gives an empty string.
std::string file_of(std::string_view path) {
  const auto sep = path.find_last_of("/\\");
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// "KOVAW_G" from "KOVAW_G", "kovaw_g.dll", "C:\x\KOVAW_G.DLL", upper case.
std::string module_base(std::string_view name) {
  std::string base = upper(file_of(name));
  // The size test leaves a name that is just ".DLL" whole instead of cutting it to nothing.
  if (base.size() > 4 && base.ends_with(".DLL")) {
    base.resize(base.size() - 4);
  }
  return base;
}

// "KOVAW_G" from "/x/libKOVAW_G.so".
std::string base_of_shared_object(const std::string &host_path) {
  std::string file = file_of(host_path);
  if (file.starts_with("lib")) {
    file.erase(0, 3);
  }
  if (file.ends_with(".so")) {
    file.resize(file.size() - 3);
  }
  return upper(file);
}

// Asks dladdr which program or shared object contains the code of DosLoadModule. An empty result
// means the folder is unknown, and module_path then leaves it out.
std::string own_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&DosLoadModule), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  return folder_of(real_path(info.dli_fname));
}

// Search order for names without a backslash: the folders of ORYN_LIBPATH from left to right, then
// the folder of this code. The variable is read on each call. Empty parts are skipped, so "/a::/b"
// gives "/a", "/b" and the own folder.
std::vector<std::string> module_path() {
  std::vector<std::string> folders;
  if (const char *env = std::getenv("ORYN_LIBPATH"); env != nullptr) {
    std::string_view rest(env);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      std::string folder(rest.substr(0, colon));
      if (!folder.empty()) {
        folders.push_back(folder);
      }
      // The last part has been taken. Going on would loop forever, because npos + 1 wraps to 0 and
      // remove_prefix would remove nothing.
      if (colon == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(colon + 1);
    }
  }
  if (std::string own = own_folder(); !own.empty()) {
    folders.push_back(own);
  }
  return folders;
}

// Cuts the text to fit and always terminates it when there is room for a byte: "KOVAW" with cb 4
// becomes "KOV". A null or zero-sized buffer is left alone, so callers need not check theirs.
void copy_cut(PSZ out, ULONG cb, std::string_view text) {
  if (out == nullptr || cb == 0) {
    return;
  }
  const size_t n = std::min<size_t>(text.size(), cb - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Returns 0 when no entry has this path. The path must have gone through real_path, as the stored
// one has, or equal files would not compare equal.
HMODULE find_loaded_by_path(const std::string &host_path) {
  auto [handle, module] = modules().find_if([&](ULONG, const Module &m) { return m.host_path == host_path; });
  return module ? handle : 0;
}

// Called with module_lock held.
HMODULE register_module(void *dl, const std::string &host_path) {
  // Takes over the caller's dlopen reference: a new entry keeps it in dl, while for a known path
  // it is closed again and refs goes up instead.
  if (HMODULE known = find_loaded_by_path(host_path); known != 0) {
    auto module = modules().find(known);
    ++module->refs;
    dlclose(dl);  // the table holds one reference of its own
    return known;
  }
  auto module = std::make_shared<Module>();
  module->base = base_of_shared_object(host_path);
  module->host_path = host_path;
  module->dl = dl;
  return modules().insert(module);
}

std::string host_path_of(void *dl) {
  link_map *map = nullptr;
  // The loader gives the main program an empty name. real_path returns that unchanged, so callers
  // see an empty string and must treat it as no usable path.
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
    return {};
  }
  return real_path(map->l_name);
}

void *main_program() {
  // Opened once and kept for the life of the process, so callers must not close it.
  static void *self = dlopen(nullptr, RTLD_NOW);
  return self;
}

// The resource directory exported by the module itself (not by one of the
// libraries it depends on, which dlsym would also search).
const ORYN_RESOURCE_DIRECTORY *resource_directory(HMODULE hmod) {
  void *dl = nullptr;
  std::shared_ptr<Module> module;
  // Handle 0 stands for the main program, which has no entry in the table.
  if (hmod == 0) {
    dl = main_program();
  } else {
    module = modules().find(hmod);
    if (!module) {
      return nullptr;
    }
    dl = module->dl;
  }
  void *symbol = dlsym(dl, "OrynResourceDirectory");
  if (symbol == nullptr) {
    return nullptr;
  }
  link_map *own = nullptr;
  link_map *found = nullptr;
  Dl_info info{};
  // dlinfo gives the loader's record of the object asked for, dladdr1 that of the object which
  // holds the symbol. The symbol counts only if both are the same record.
  if (dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(symbol, &info, reinterpret_cast<void **>(&found), RTLD_DL_LINKMAP) == 0 || own != found) {
    return nullptr;
  }
  return static_cast<const ORYN_RESOURCE_DIRECTORY *>(symbol);
}

APIRET find_resource(HMODULE hmod, ULONG type, ULONG id, const ORYN_RESOURCE **out) {
  std::lock_guard lock(module_lock());  // the module stays loaded while we look
  // Checked here because resource_directory returns null both for an unknown handle and for a
  // module without resources, and the two need different error codes.
  if (hmod != 0 && !modules().find(hmod)) {
    return ERROR_INVALID_HANDLE;
  }
  const ORYN_RESOURCE_DIRECTORY *directory = resource_directory(hmod);
  if (directory == nullptr || directory->entries == nullptr) {
    return ERROR_RESOURCE_NOT_FOUND;
  }
  // Linear search; with duplicate type and id pairs the first entry wins.
  for (ULONG i = 0; i < directory->count; ++i) {
    const ORYN_RESOURCE &entry = directory->entries[i];
    if (entry.type == type && entry.id == id) {
      *out = &entry;
      return NO_ERROR;
    }
  }
  return ERROR_RESOURCE_NOT_FOUND;
}

}  // namespace
}  // namespace oryn::detail

using oryn::detail::modules;

extern "C" {

APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, HMODULE *phmod) {
  ORYN_FAULT_POINT();
  if (pszModName == nullptr || *pszModName == '\0' || phmod == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::string_view name(pszModName);
  std::vector<std::string> folders;
  // Keeps the case as given, for the first file name tried: "kovaw_g.dll" leads to "libkovaw_g.so"
  // and then "libKOVAW_G.so". A name already in upper case yields one candidate.
  std::string given = oryn::detail::file_of(name);
  if (given.size() > 4 && oryn::detail::upper(given).ends_with(".DLL")) {
    given.resize(given.size() - 4);
  }
  // A backslash fixes the folder and switches the search path off: "C:\x\KOVAW_G.DLL" is looked
  // for in "/x" alone.
  if (name.find('\\') != std::string_view::npos) {
    folders.push_back(oryn::detail::folder_of(oryn::path::to_host(name)));
  } else {
    folders = oryn::detail::module_path();
  }
  std::vector<std::string> files{"lib" + given + ".so"};
  if (const std::string up = "lib" + oryn::detail::upper(given) + ".so"; up != files.front()) {
    files.push_back(up);
  }

  std::lock_guard lock(oryn::detail::module_lock());
  for (const std::string &folder : folders) {
    for (const std::string &file : files) {
      const std::string candidate = folder + "/" + file;
      // Separates a missing file, which lets the search go on, from a file that exists but cannot
      // be loaded, which ends it with ERROR_BAD_MODULE.
      if (access(candidate.c_str(), F_OK) != 0) {
        continue;
      }
      const std::string host_path = oryn::detail::real_path(candidate);
      // Looked up before dlopen, so a repeated load only raises refs and leaves the loader alone.
      if (HMODULE known = oryn::detail::find_loaded_by_path(host_path); known != 0) {
        ++modules().find(known)->refs;
        *phmod = known;
        return NO_ERROR;
      }
      // RTLD_NOW makes unresolved functions fail here, with a message for pszFailName, and not at
      // their first call. RTLD_LOCAL keeps the module's symbols from resolving references in
      // libraries loaded later.
      void *dl = dlopen(host_path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (dl == nullptr) {
        const char *why = dlerror();
        oryn::detail::copy_cut(pszFailName, cbFailName, why != nullptr ? why : pszModName);
        return ERROR_BAD_MODULE;
      }
      *phmod = oryn::detail::register_module(dl, host_path);
      return NO_ERROR;
    }
  }
  oryn::detail::copy_cut(pszFailName, cbFailName, name);
  return ERROR_MOD_NOT_FOUND;
}

APIRET DosFreeModule(HMODULE hmod) {
  ORYN_FAULT_POINT();
  std::lock_guard lock(oryn::detail::module_lock());
  auto module = modules().find(hmod);
  if (!module) {
    return ERROR_INVALID_HANDLE;
  }
  // The handle goes before the library is closed, so no later lookup can find a closed dl. The
  // local shared_ptr keeps the Module alive for the dlclose after its removal.
  if (--module->refs == 0) {
    modules().remove(hmod);
    dlclose(module->dl);
  }
  return NO_ERROR;
}

APIRET DosQueryModuleHandle(PCSZ pszModName, HMODULE *phmod) {
  ORYN_FAULT_POINT();
  if (pszModName == nullptr || phmod == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::string base = oryn::detail::module_base(pszModName);
  if (base.empty()) {
    return ERROR_MOD_NOT_FOUND;
  }
  std::lock_guard lock(oryn::detail::module_lock());
  auto [handle, module] =
      modules().find_if([&](ULONG, const oryn::detail::Module &m) { return m.base == base; });
  // A module found in the table is handed out without raising refs, so the handle lasts only until
  // its loads are freed.
  if (module) {
    *phmod = handle;
    return NO_ERROR;
  }
  // A library the process was linked with (or that someone else loaded) is
  // loaded too: make it known without loading anything new.
  std::string given = oryn::detail::file_of(pszModName);
  if (given.size() > 4 && oryn::detail::upper(given).ends_with(".DLL")) {
    given.resize(given.size() - 4);
  }
  for (const std::string &file : {"lib" + given + ".so", "lib" + base + ".so"}) {
    // RTLD_NOLOAD returns null unless the library is already resident. On success it still counts
    // a reference, which register_module takes over or the failure path below must close.
    void *dl = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (dl == nullptr) {
      continue;
    }
    const std::string host_path = oryn::detail::host_path_of(dl);
    if (host_path.empty()) {
      dlclose(dl);
      continue;
    }
    *phmod = oryn::detail::register_module(dl, host_path);
    return NO_ERROR;
  }
  return ERROR_MOD_NOT_FOUND;
}

APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
  ORYN_FAULT_POINT();
  if (pch == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  std::string name;
  if (hmod == 0) {
    name = oryn::path::to_oryn(oryn::detail::real_path("/proc/self/exe"));
  } else {
    auto module = modules().find(hmod);
    if (!module) {
      return ERROR_INVALID_HANDLE;
    }
    name = oryn::path::to_oryn(oryn::detail::folder_of(module->host_path)) + "\\" + module->base + ".DLL";
  }
  // The size includes the terminator: "/x/libKOVAW_G.so" reads "C:\x\KOVAW_G.DLL", 16 characters,
  // and needs cbName of at least 17. A smaller buffer is not written to.
  if (name.size() + 1 > cbName) {
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pch, name.c_str(), name.size() + 1);
  return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn) {
  ORYN_FAULT_POINT();
  if (pszName == nullptr || ppfn == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  // For handle 0 the search covers the global scope, that is the program and the libraries it was
  // linked with, among others.
  void *dl = RTLD_DEFAULT;
  std::lock_guard lock(oryn::detail::module_lock());  // the module stays loaded while we look
  std::shared_ptr<oryn::detail::Module> module;
  if (hmod != 0) {
    module = modules().find(hmod);
    if (!module) {
      return ERROR_INVALID_HANDLE;
    }
    dl = module->dl;
  }
  void *symbol = dlsym(dl, pszName);
  if (symbol == nullptr) {
    return ERROR_PROC_NOT_FOUND;
  }
  *ppfn = reinterpret_cast<PFN>(symbol);
  return NO_ERROR;
}

APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
  ORYN_FAULT_POINT();
  if (ppb == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  const ORYN_RESOURCE *entry = nullptr;
  if (APIRET rc = oryn::detail::find_resource(hmod, idType, idName, &entry); rc != NO_ERROR) {
    return rc;
  }
  *ppb = const_cast<void *>(entry->data);
  return NO_ERROR;
}

APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb) {
  ORYN_FAULT_POINT();
  if (pcb == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  const ORYN_RESOURCE *entry = nullptr;
  if (APIRET rc = oryn::detail::find_resource(hmod, idType, idName, &entry); rc != NO_ERROR) {
    return rc;
  }
  *pcb = entry->size;
  return NO_ERROR;
}

// Resources are handed out as pointers into the module's own data, so there is nothing to release;
// just a null pointer is refused.
APIRET DosFreeResource(PVOID pb) {
  ORYN_FAULT_POINT();
  return pb == nullptr ? ERROR_INVALID_PARAMETER : NO_ERROR;
}

}  // extern "C"
