// A live view of the QN desktop in a browser: the screen as it changes and
// the person's mouse and keys sent back as device input. C++ only.
//
// The server binds 127.0.0.1 unless told another address, and then warns
// on standard error. Every request must carry the session token printed at
// start (?token=...), or it gets 403 and nothing else. It serves only its
// page, a stream of screen changes (Server-Sent Events) and the input
// posts; it reads the desktop through qn_screen.h and gives input through
// qn::input, nothing else. One viewer at a time holds the input: the first
// that sends some, until its stream closes; others may watch.
//
//   QN_SERVE   "PORT" or "ADDRESS:PORT" (port 0: a free one): programs of
//              the façade serve their desktop from awt::Toolkit::start on
//              and keep running at the end until stopped.
//
// Programs that serve only when asked load the library then (dlopen of
// liveViewLibrary) and reach it through its one C entry point, so that the
// server and its TLS libraries cost nothing to programs that never serve.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qn::live_view {

struct Options {
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0: a free port
  // Whether the page's "quit" button ends wait_until_quit().
  enum class Quit { Refused, Allowed } quit = Quit::Refused;
};

// The options QN_SERVE names; nothing when it is unset, and nothing with a
// message in *error when it cannot be read.
[[nodiscard]] std::optional<Options> options_from_environment(std::string *error = nullptr);

struct Stats {
  uint64_t frames = 0;      // frame messages sent (to all viewers)
  uint64_t fullFrames = 0;  // of them, whole screens (late joiners, resets)
  uint64_t rectangles = 0;  // changed rectangles sent
  uint64_t bytesSent = 0;   // on the event streams, every viewer counted
  uint64_t inputs = 0;      // input messages given to the window system
  uint64_t malformed = 0;   // input messages dropped as malformed
  uint64_t refused = 0;     // requests refused: bad token, not the input holder
  uint64_t viewers = 0;     // event streams open now
};

class Server {
 public:
  // Starts serving on threads of its own; nothing with a message in *error
  // when the address cannot be bound. The desktop must exist.
  [[nodiscard]] static std::unique_ptr<Server> start(const Options &options, std::string *error = nullptr);
  virtual ~Server() = default;  // stops serving

  // "http://127.0.0.1:PORT/?token=TOKEN"
  [[nodiscard]] virtual const std::string &url() const = 0;
  [[nodiscard]] virtual uint16_t port() const = 0;
  [[nodiscard]] virtual const std::string &token() const = 0;
  [[nodiscard]] virtual Stats stats() const = 0;
  // Returns when a viewer asked to quit (never when quitting is refused).
  virtual void wait_until_quit() = 0;
};

// The calls of the library for a program that loaded it at run time; the
// server they give is used through its virtual members.
struct EntryPoints {
  // Server::start; the server belongs to the caller until stop().
  Server *(*start)(const Options &options, std::string *error);
  void (*stop)(Server *server);
  std::optional<Options> (*options_from_environment)(std::string *error);
};

inline constexpr const char *liveViewLibrary = "libqn_live_view.so";
inline constexpr const char *liveViewEntry = "qnLiveViewEntry";
inline constexpr const char *serveVariable = "QN_SERVE";
using EntryFunction = const EntryPoints *(*)();

}  // namespace qn::live_view

// Named liveViewEntry; the same table for the life of the process.
extern "C" const qn::live_view::EntryPoints *qnLiveViewEntry();
