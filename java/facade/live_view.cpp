// The façade's live view: the desktop served to a browser, by a call of
// the program or by QN_SERVE. The live view's library (with its HTTP and
// TLS libraries) is loaded only then, from the folder this library was
// loaded from, so that programs that never serve do not pay for it.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "facade/internal.hpp"
#include "qn/qn_live_view.h"

namespace awt {
namespace detail {
namespace {

namespace lv = qn::live_view;

std::mutex serverMutex;
const lv::EntryPoints *liveView = nullptr;  // loaded once, for the life of the process
// Stopped at the end of the process; the library is never unloaded.
struct StopServer {
  void operator()(lv::Server *s) const { liveView->stop(s); }
};
std::unique_ptr<lv::Server, StopServer> server;  // one per process, for its life

// The live view's library beside this one (the build's lib/ folder, or the
// installed lib/); by the loader's search when this one's path is unknown.
std::string liveViewPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void *>(&liveViewPath), &info) == 0 || info.dli_fname == nullptr)
    return lv::liveViewLibrary;
  const std::string self = info.dli_fname;
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return lv::liveViewLibrary;
  return self.substr(0, slash + 1) + lv::liveViewLibrary;
}

// With serverMutex held.
Status loadLiveView() {
  if (liveView) return {};
  const std::string path = liveViewPath();
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char *why = dlerror();
    return {false, "the live view could not be loaded: " + std::string(why ? why : path)};
  }
  const auto entry = reinterpret_cast<lv::EntryFunction>(dlsym(library, lv::liveViewEntry));
  if (entry == nullptr || entry() == nullptr) {
    dlclose(library);
    return {false, "the live view could not be loaded: " + path + " has no " + lv::liveViewEntry};
  }
  liveView = entry();
  return {};
}

// With serverMutex held.
Status startServer(const lv::Options &o) {
  if (server) return {};
  if (Status loaded = loadLiveView(); !loaded) return loaded;
  std::string error;
  server.reset(liveView->start(o, &error));
  if (!server) return {false, "the live view did not start: " + error};
  std::printf("serving %s\n", server->url().c_str());
  std::fflush(stdout);
  return {};
}

lv::Options::Quit quitOf(Toolkit::Quit q) {
  return q == Toolkit::Quit::Allowed ? lv::Options::Quit::Allowed : lv::Options::Quit::Refused;
}

// A program served through QN_SERVE stays on at its end until stopped.
void holdAtExit() {
  lv::Server *s = nullptr;
  {
    std::lock_guard lock(serverMutex);
    s = server.get();
  }
  if (s) s->wait_until_quit();
}

}  // namespace

Status serve_from_environment() {
  // Unset, nothing is served: the library stays unloaded.
  const char *value = std::getenv(lv::serveVariable);
  if (value == nullptr || *value == '\0') return {};
  std::lock_guard lock(serverMutex);
  if (server) return {};
  if (Status loaded = loadLiveView(); !loaded) return loaded;
  std::string error;
  const std::optional<lv::Options> o = liveView->options_from_environment(&error);
  if (!o) return error.empty() ? Status{} : Status{false, error};
  Status s = startServer(*o);
  if (s) std::atexit(holdAtExit);
  return s;
}

}  // namespace detail

Status Toolkit::serve(uint16_t port, Quit quit) {
  if (Status s = start(); !s) return s;
  qn::live_view::Server *s = nullptr;
  {
    std::lock_guard lock(detail::serverMutex);
    qn::live_view::Options o;
    o.port = port;
    o.quit = detail::quitOf(quit);
    if (Status started = detail::startServer(o); !started) return started;
    s = detail::server.get();
  }
  s->wait_until_quit();
  return {};
}

}  // namespace awt
