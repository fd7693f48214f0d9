// The façade's live view: the desktop served to a browser, by a call of
// the program or by QN_SERVE.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "facade/internal.hpp"
#include "qn/qn_live_view.h"

namespace awt {
namespace detail {
namespace {

std::mutex serverMutex;
std::unique_ptr<qn::live_view::Server> server;  // one per process, for its life

// With serverMutex held.
Status startServer(const qn::live_view::Options &o) {
  if (server) return {};
  std::string error;
  server = qn::live_view::Server::start(o, &error);
  if (!server) return {false, "the live view did not start: " + error};
  std::printf("serving %s\n", server->url().c_str());
  std::fflush(stdout);
  return {};
}

qn::live_view::Options::Quit quitOf(Toolkit::Quit q) {
  return q == Toolkit::Quit::Allowed ? qn::live_view::Options::Quit::Allowed
                                     : qn::live_view::Options::Quit::Refused;
}

// A program served through QN_SERVE stays on at its end until stopped.
void holdAtExit() {
  qn::live_view::Server *s = nullptr;
  {
    std::lock_guard lock(serverMutex);
    s = server.get();
  }
  if (s) s->wait_until_quit();
}

}  // namespace

Status serve_from_environment() {
  std::string error;
  const std::optional<qn::live_view::Options> o = qn::live_view::options_from_environment(&error);
  if (!o) return error.empty() ? Status{} : Status{false, error};
  std::lock_guard lock(serverMutex);
  if (server) return {};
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
