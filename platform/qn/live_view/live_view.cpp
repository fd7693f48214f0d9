// The live view's server: the HTTP side on cpp-httplib (the page, one event
// stream per viewer, input posts), and the frame thread that turns the
// screen's changes into frames for every viewer.
#include <sys/random.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "frame_encoding.h"
#include "input_mapping.h"
#include "page.h"
#include "qn/qn_live_view.h"
#include "qn/qn_screen.h"

namespace qn::live_view {

namespace {

constexpr size_t kTokenBytes = 16;  // 128 bits
// Each open stream keeps one worker thread of the HTTP server busy for as long as it lasts. The
// pool in listen() is sized from this number, 4 + 8 = 12 workers, so that posts still find one
// when every stream is taken.
constexpr size_t kMaxViewers = 4;
// The largest body a post may have; httplib refuses a bigger one before takeInput() sees it.
constexpr size_t kMaxInputBytes = 64 * 1024;
constexpr size_t kMaxQueuedBytes =
    16 * 1024 * 1024;  // a viewer further behind starts again from a whole frame
// Neither a new viewer nor stop() wakes the damage collector, so this wait bounds how long either
// goes unnoticed by the frame thread while the screen is still.
constexpr uint32_t kFrameWaitMs = 50;
// A stream idle this long gets a comment line, which also shows whether its
// viewer is still there (a gone one frees the input it held).
constexpr auto kKeepAlive = std::chrono::seconds(5);

// Answers two hex digits for each random byte, so 16 bytes give 32 characters. Without a random
// source the process aborts rather than go on with a token that could be guessed.
std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  size_t got = 0;
  // getrandom() may give fewer bytes than asked or be interrupted by a signal, so it is called
  // until the buffer is full.
  while (got < bytes) {
    const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::perror("live view: no random source");
      std::abort();
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned: as a signed char, one from 0x80 up would give a negative
  // index. 0x0A becomes "0a", its leading zero kept.
  for (unsigned char c : raw) out += {kHex[c >> 4], kHex[c & 15]};
  return out;
}

// Compares in time that does not depend on where the strings differ.
bool sameSecret(const std::string &a, const std::string &b) {
  // Leaving early here tells only the length, which is the same 32 characters for every token.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Builds one server-sent event. Each line of data needs its own "data: " prefix, and the browser
// joins them with newlines again: "a\nb" goes out as "data: a", "data: b" and the blank line that
// ends the event.
std::string event(const char *name, const std::string &data) {
  std::string out = "event: ";
  out += name;
  out += "\n";
  size_t start = 0;
  // With <= rather than <, empty data still gives one data line; browsers drop an event that has
  // none. It also means that data ending in a newline gives an extra empty line, so callers take
  // the last newline off first.
  while (start <= data.size()) {
    // find() answers npos when no newline is left, which is larger than any size, so min() then
    // gives the end of the data.
    const size_t end = std::min(data.find('\n', start), data.size());
    out += "data: ";
    out.append(data, start, end - start);
    out += '\n';
    start = end + 1;
  }
  out += '\n';
  return out;
}

// One open event stream.
struct Viewer {
  std::string id;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string> queue;
  size_t queuedBytes = 0;
  bool needsWhole = true;  // the next frame it gets is the whole screen
  bool closed = false;
};

// Three kinds of thread meet here. The listener accepts connections, httplib's workers run the
// streams and posts, and the frame thread alone reads the screen's changes and encodes them.
// Frames reach a worker only through its viewer's queue, so a slow connection does not hold up the
// frame thread or the other viewers.
class LiveServer final : public Server {
 public:
  explicit LiveServer(const Options &o) : options_(o), token_(randomHex(kTokenBytes)) {}
  ~LiveServer() override { stop(); }

  bool listen(std::string *error);

  const std::string &url() const override { return url_; }
  uint16_t port() const override { return port_; }
  const std::string &token() const override { return token_; }
  // The counters are read one after the other while the threads go on counting, so they need not
  // belong to the same moment.
  Stats stats() const override {
    Stats s;
    s.frames = frames_;
    s.fullFrames = fullFrames_;
    s.rectangles = rectangles_;
    s.bytesSent = bytesSent_;
    s.inputs = inputs_;
    s.malformed = malformed_;
    s.refused = refused_;
    std::lock_guard lock(viewersMutex_);
    s.viewers = viewers_.size();
    return s;
  }
  void wait_until_quit() override {
    std::unique_lock lock(quitMutex_);
    // The condition is checked before sleeping, so a quit asked for before this call is not
    // missed.
    quitAsked_.wait(lock, [&] { return quit_; });
  }

 private:
  void stop();
  void routes();
  void openStream(const httplib::Request &req, httplib::Response &res);
  void takeInput(const httplib::Request &req, httplib::Response &res);
  void frameLoop();
  void send(const std::shared_ptr<Viewer> &v, std::string message);
  std::string pointerLines(const screen::Pointer &p, int32_t screenHeight, bool whole);
  // A line of the pels of r as the viewers will show them.
  std::string rectLine(const PageRect &r);
  // Brings viewed_ up to the screen in the areas reported changed; answers
  // the rectangles whose pels changed.
  std::vector<PageRect> refresh(const std::vector<screen::Area> &areas, const screen::Info &info);
  void copyWholeScreen(const screen::Info &info);

  Options options_;
  std::string token_;
  std::string url_;
  uint16_t port_ = 0;
  httplib::Server http_;
  std::thread listener_;
  std::thread framer_;
  std::unique_ptr<screen::DamageCollector> collector_;
  // Read by the frame thread and by openStream(), hence atomic; stopped_ only makes a second
  // stop() do nothing.
  std::atomic<bool> stopping_{false};
  bool stopped_ = false;

  // Guards viewers_ and holder_. Where a viewer's own mutex is needed as well, this one is taken
  // first; the opposite order anywhere could deadlock with stop() or frameLoop().
  mutable std::mutex viewersMutex_;
  std::map<std::string, std::shared_ptr<Viewer>> viewers_;
  std::string holder_;  // the viewer holding the input; empty: none

  std::mutex quitMutex_;
  std::condition_variable quitAsked_;
  bool quit_ = false;

  // The frame thread's own: what the viewers were last told of the pointer.
  ViewedScreen viewed_;
  HPOINTER sentShape_ = 0;
  LONG sentX_ = -1, sentY_ = -1;

  std::atomic<uint64_t> frames_{0}, fullFrames_{0}, rectangles_{0}, bytesSent_{0}, inputs_{0}, malformed_{0},
      refused_{0};
};

// Binds first and starts the threads last, so that the port, the URL and the first copy of the
// screen are set before any other thread runs. On failure no thread exists, and stop() copes with
// that by testing joinable().
bool LiveServer::listen(std::string *error) {
  routes();
  http_.set_tcp_nodelay(true);
  http_.set_payload_max_length(kMaxInputBytes);
  // httplib closes a connection after this many requests. Its own limit is low for a page that
  // posts input again and again, and each new connection would cost a delay.
  http_.set_keep_alive_max_count(100000);
  // Enough workers for every stream and a few posting connections.
  http_.new_task_queue = [] { return new httplib::ThreadPool(kMaxViewers + 8); };
  // Port 0 asks the system for any free port; the one it picks is kept in port_ and shown in the
  // URL.
  int port = options_.port;
  if (port == 0) {
    port = http_.bind_to_any_port(options_.address);
  } else if (!http_.bind_to_port(options_.address, port)) {
    port = -1;
  }
  if (port <= 0) {
    if (error) *error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port);
    return false;
  }
  port_ = static_cast<uint16_t>(port);
  // An IPv6 address has colons of its own and must stand in brackets in a URL, or the port could
  // not be told from it.
  const bool ipv6 = options_.address.find(':') != std::string::npos;
  url_ = "http://" + (ipv6 ? "[" + options_.address + "]" : options_.address) + ":" + std::to_string(port_) +
         "/?token=" + token_;
  collector_ = std::make_unique<screen::DamageCollector>();
  // Every change from here on is reported to the collector, so this copy
  // and those reports together always give the screen.
  if (const screen::Info info = screen::info(); info.width > 0 && info.height > 0) copyWholeScreen(info);
  framer_ = std::thread([this] { frameLoop(); });
  listener_ = std::thread([this] { http_.listen_after_bind(); });
  // httplib's stop() only stops a server that already runs: wait the few
  // instructions until it does, so that a stop right after the start counts.
  while (!http_.is_running()) std::this_thread::yield();
  return true;
}

void LiveServer::stop() {
  if (stopped_) return;
  stopped_ = true;
  // Set before the map is locked. openStream() tests it under the same lock, so a new stream is
  // either in the map already and closed below, or refused.
  stopping_ = true;
  {
    std::lock_guard lock(viewersMutex_);
    for (auto &[id, v] : viewers_) {
      std::lock_guard vl(v->mutex);
      // Wakes the workers waiting in their streams; otherwise each could sleep on until its
      // keep-alive time, and the join below would wait for it.
      v->closed = true;
      v->ready.notify_all();
    }
  }
  http_.stop();
  // The listener returns once its workers are done, so after this no stream callback touches the
  // map any more.
  if (listener_.joinable()) listener_.join();
  if (framer_.joinable()) framer_.join();
  // Only after the frame thread is joined, since that thread waits on the collector.
  collector_.reset();
  std::lock_guard lock(quitMutex_);
  // Whoever is in wait_until_quit() is let go when the server stops, not just when a viewer quits.
  quit_ = true;
  quitAsked_.notify_all();
}

void LiveServer::routes() {
  // The token before anything else: without it, 403 and nothing more.
  http_.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
    // Unhandled lets httplib go on to the routes below; Handled ends the request with the status
    // set here.
    if (sameSecret(req.get_param_value("token"), token_)) return httplib::Server::HandlerResponse::Unhandled;
    ++refused_;
    res.status = 403;
    return httplib::Server::HandlerResponse::Handled;
  });
  http_.Get("/", [](const httplib::Request &, httplib::Response &res) {
    res.set_header("Cache-Control", "no-store");
    // The page's URL carries the token, and this keeps the browser from passing that URL on in a
    // Referer header.
    res.set_header("Referrer-Policy", "no-referrer");
    // The page may run its inline script and styles, talk to this server only, and show images
    // made from data or blob URLs. Anything else it should load needs an entry here.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                   "connect-src 'self'; img-src data: blob:");
    res.set_content(kPage, "text/html; charset=utf-8");
  });
  http_.Get("/events", [this](const httplib::Request &req, httplib::Response &res) { openStream(req, res); });
  http_.Post("/input", [this](const httplib::Request &req, httplib::Response &res) { takeInput(req, res); });
}

// Registers a viewer and leaves the response open. The first lambda below runs again and again on
// a worker after this function has returned, until it answers false or the connection fails; the
// second then removes the viewer.
void LiveServer::openStream(const httplib::Request &, httplib::Response &res) {
  auto v = std::make_shared<Viewer>();
  {
    std::lock_guard lock(viewersMutex_);
    // Limit and insertion share one lock, so two requests at once cannot both take the last place.
    if (viewers_.size() >= kMaxViewers || stopping_) {
      res.status = 503;
      return;
    }
    do v->id = randomHex(8);
    while (viewers_.count(v->id));
    viewers_[v->id] = v;
  }
  const screen::Info info = screen::info();
  // The viewer's id, the screen's size and whether quitting is allowed. The page must send the id
  // back with each post, or takeInput() refuses it.
  send(v, event("hello", v->id + " " + std::to_string(info.width) + " " + std::to_string(info.height) + " " +
                             (options_.quit == Options::Quit::Allowed ? "1" : "0")));
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [v](size_t, httplib::DataSink &sink) {
        // Filled under the viewer's lock but written after it is released, so that send() does not
        // wait for the network.
        std::string chunk;
        {
          std::unique_lock lock(v->mutex);
          v->ready.wait_for(lock, kKeepAlive, [&] { return v->closed || !v->queue.empty(); });
          if (v->closed) return false;
          if (v->queue.empty()) {
            chunk = ": still here\n\n";
          } else {
            // Everything waiting goes in one write.
            while (!v->queue.empty()) {
              chunk += v->queue.front();
              v->queue.pop_front();
            }
            // The whole allowance is free again as soon as the queue is taken, even while the
            // bytes are still being written.
            v->queuedBytes = 0;
          }
        }
        return sink.write(chunk.data(), chunk.size());
      },
      [this, v](bool) {
        std::lock_guard lock(viewersMutex_);
        viewers_.erase(v->id);
        // The input becomes free, and the next viewer to send a move, button, key or quit gets it.
        if (holder_ == v->id) holder_.clear();
      });
}

void LiveServer::send(const std::shared_ptr<Viewer> &v, std::string message) {
  std::lock_guard lock(v->mutex);
  if (v->closed) return;
  // With 15 MiB waiting, a message of 2 MiB would pass the 16 MiB limit: the queue is emptied, the
  // message dropped, and frameLoop() finds needsWhole on its next round.
  if (v->queuedBytes + message.size() > kMaxQueuedBytes) {
    // Too far behind: what it missed is replaced by a whole frame.
    v->queue.clear();
    v->queuedBytes = 0;
    v->needsWhole = true;
    return;
  }
  // Counted when queued, so bytes thrown away later with a full queue are included.
  bytesSent_ += message.size();
  v->queuedBytes += message.size();
  v->queue.push_back(std::move(message));
  v->ready.notify_all();
}

// Works through a post line by line. A malformed line is counted and skipped, and the rest still
// applies. The input belongs to the first viewer that uses it and stays with it until its stream
// ends.
void LiveServer::takeInput(const httplib::Request &req, httplib::Response &res) {
  std::shared_ptr<Viewer> v;
  const std::string id = req.get_param_value("viewer");
  {
    std::lock_guard lock(viewersMutex_);
    if (auto it = viewers_.find(id); it != viewers_.end()) v = it->second;
  }
  if (!v) {
    ++refused_;
    res.status = 409;
    res.set_content("no open event stream of that viewer\n", "text/plain");
    return;
  }
  const screen::Info info = screen::info();
  bool holds = false;
  size_t start = 0;
  const std::string &body = req.body;
  // With < here, a newline at the end of the body does not make an empty, malformed line.
  while (start < body.size()) {
    const size_t end = std::min(body.find('\n', start), body.size());
    const std::string_view line(body.data() + start, end - start);
    start = end + 1;
    const std::optional<InputMessage> m = parseInput(line);
    if (!m) {
      ++malformed_;
      continue;
    }
    // Answered before the question of who holds the input, so a viewer that only watches can ping
    // too, and a ping does not claim the input.
    if (m->kind == InputMessage::Kind::Ping) {
      send(v, event("pong", std::to_string(m->ping)));
      continue;
    }
    // Settled once per post, at the first line that is not a ping. A refused post has therefore
    // delivered nothing.
    if (!holds) {
      std::lock_guard lock(viewersMutex_);
      if (holder_.empty()) holder_ = v->id;
      holds = holder_ == v->id;
    }
    if (!holds) {
      ++refused_;
      res.status = 409;
      res.set_content("another viewer holds the input\n", "text/plain");
      return;
    }
    if (m->kind == InputMessage::Kind::Quit) {
      // Where quitting is not allowed the message is passed over without an error.
      if (options_.quit == Options::Quit::Allowed) {
        std::lock_guard lock(quitMutex_);
        quit_ = true;
        quitAsked_.notify_all();
      }
      continue;
    }
    if (deliver(*m, info.width, info.height)) ++inputs_;
  }
  res.status = 204;
}

// Encodes from viewed_, not from the screen, so viewed_ must be brought up to date first. The line
// is "r X Y WIDTH HEIGHT", the encoding's letter and the pels in base64.
std::string LiveServer::rectLine(const PageRect &r) {
  const std::vector<uint32_t> pels = viewed_.pels(r);
  const EncodedRect e = encodeRect(pels.data(), r.width, r.height);
  ++rectangles_;
  return "r " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height) + " " + static_cast<char>(e.encoding) + " " + base64(e.bytes) + "\n";
}

void LiveServer::copyWholeScreen(const screen::Info &info) {
  std::vector<uint32_t> pels;
  // After a failed copy an empty vector is handed on, not whatever the copy left behind.
  if (!screen::copy_rgb({0, 0, info.width, info.height}, pels)) pels.clear();
  viewed_.reset(info.width, info.height, std::move(pels));
}

std::vector<PageRect> LiveServer::refresh(const std::vector<screen::Area> &areas, const screen::Info &info) {
  // The screen counts rows from the bottom, the page from the top. On a screen 768 high, an area
  // at y 700 with height 20 starts at page row 768 - 700 - 20 = 48.
  std::vector<PageRect> reported;
  for (const screen::Area &a : areas)
    reported.push_back({a.x, info.height - a.y - a.height, a.width, a.height});
  std::vector<PageRect> changed;
  std::vector<uint32_t> fresh;
  for (const PageRect &r : coalesce(std::move(reported), info.width, info.height)) {
    screen::Area copied;
    if (!screen::copy_rgb({r.x, info.height - r.y - r.height, r.width, r.height}, fresh, &copied)) continue;
    // The area really copied can differ from the one asked for, and the pels in fresh belong to
    // it, so it is the one turned back into page rows.
    const PageRect got{copied.x, info.height - copied.y - copied.height, copied.width, copied.height};
    for (const PageRect &c : viewed_.update(got, fresh)) changed.push_back(c);
  }
  return coalesce(std::move(changed), info.width, info.height);
}

// Gives a "c" line for the shape (hot spot, size, PNG) and a "p" line for the position, each only
// when it differs from what was last sent or when whole is set. The result may be empty.
std::string LiveServer::pointerLines(const screen::Pointer &p, int32_t screenHeight, bool whole) {
  std::string out;
  if (whole || p.shape != sentShape_) {
    const test::PointerImage &img = p.image;
    // No shape, or an image with fewer pels than its size promises, is sent as no pointer; copying
    // its rows would read past the end.
    if (p.shape == 0 || img.cx == 0 || img.cy == 0 || img.argb.size() < size_t{img.cx} * img.cy) {
      out += "c 0 0 0 0 -\n";
    } else {
      // Rows come bottom-up; the page wants them top first.
      std::vector<uint32_t> rows(img.argb.size());
      for (uint32_t y = 0; y < img.cy; ++y)
        std::copy_n(img.argb.begin() + static_cast<ptrdiff_t>((img.cy - 1 - y) * img.cx), img.cx,
                    rows.begin() + static_cast<ptrdiff_t>(y * img.cx));
      // The hot spot is turned over like the rows: in an image 32 high, row 31 from the bottom
      // becomes row 0 from the top.
      const int32_t w = static_cast<int32_t>(img.cx), h = static_cast<int32_t>(img.cy);
      out += "c " + std::to_string(img.xHotspot) + " " +
             std::to_string(h - 1 - static_cast<int32_t>(img.yHotspot)) + " " + std::to_string(w) + " " +
             std::to_string(h) + " " + base64(png(rows.data(), w, h, true)) + "\n";
    }
  }
  if (whole || p.shape != sentShape_ || p.x != sentX_ || p.y != sentY_)
    out += "p " + std::to_string(p.x) + " " + std::to_string(screenHeight - 1 - p.y) + "\n";
  return out;
}

void LiveServer::frameLoop() {
  while (!stopping_) {
    const bool woke = collector_->wait(kFrameWaitMs);
    if (stopping_) break;
    std::vector<std::shared_ptr<Viewer>> joining, watching;
    {
      std::lock_guard lock(viewersMutex_);
      for (auto &[id, v] : viewers_) {
        // The flag is read and cleared under one lock. If send() finds the viewer too far behind
        // later in this round, it sets the flag again and the next round sees it.
        std::lock_guard vl(v->mutex);
        (v->needsWhole ? joining : watching).push_back(v);
        v->needsWhole = false;
      }
    }
    // A quiet screen needs work only when somebody waits for a whole frame.
    if (!woke && joining.empty()) continue;
    screen::DamageCollector::Changes changes = collector_->take();
    const screen::Info info = screen::info();
    if (info.width <= 0 || info.height <= 0) continue;
    const bool pointerNews = changes.pointerChanged || !joining.empty();
    const screen::Pointer pointer = pointerNews ? screen::pointer() : screen::Pointer{};
    // What changed is found whether or not anyone watches: a whole frame is
    // made of what the watchers show, so that every viewer shows the same.
    std::vector<PageRect> changed;
    if (changes.reset || viewed_.width() != info.width || viewed_.height() != info.height) {
      copyWholeScreen(info);
      // Rectangles would patch a picture the watchers no longer have after a reset or a change of
      // size, so they get a whole frame as well.
      joining.insert(joining.end(), watching.begin(), watching.end());
      watching.clear();
    } else {
      changed = refresh(changes.areas, info);
    }

    if (!watching.empty()) {
      std::string lines;
      for (const PageRect &r : changed) lines += rectLine(r);
      if (changes.pointerChanged) lines += pointerLines(pointer, info.height, false);
      // Damage may be reported where no pel changed in the end; then no frame goes out.
      if (!lines.empty()) {
        // event() would turn the last newline into an empty data line.
        lines.pop_back();
        // Encoded once and then copied into each watcher's queue.
        const std::string message = event("frame", lines);
        // Counted before it is sent: a viewer that has it sees it counted.
        ++frames_;
        for (const auto &v : watching) send(v, message);
      }
    }
    if (!joining.empty()) {
      // The "f" line gives the size, and one rectangle covering the whole screen follows it.
      std::string lines = "f " + std::to_string(info.width) + " " + std::to_string(info.height) + "\n";
      lines += rectLine({0, 0, info.width, info.height});
      lines += pointerLines(pointer, info.height, true);
      lines.pop_back();
      const std::string message = event("frame", lines);
      ++frames_;
      ++fullFrames_;
      for (const auto &v : joining) send(v, message);
    }
    // Only after both messages are built, because pointerLines() compares with the old values to
    // find what is new for the watchers.
    if (pointerNews) {
      sentShape_ = pointer.shape;
      sentX_ = pointer.x;
      sentY_ = pointer.y;
    }
  }
}

}  // namespace

// Nothing is answered both for an unset variable and for a bad one; only the bad one writes to
// error, which is how a caller tells them apart.
std::optional<Options> options_from_environment(std::string *error) {
  const char *value = std::getenv(serveVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  const std::string text = value;
  Options o;
  std::string port = text;
  // The last colon divides address and port, so the colons inside a bracketed IPv6 address stay
  // with the address. Without any colon the text is the port and the address keeps its default.
  if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    o.address = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (o.address.size() > 2 && o.address.front() == '[' && o.address.back() == ']')
      o.address = o.address.substr(1, o.address.size() - 2);
  }
  char *end = nullptr;
  const unsigned long n = std::strtoul(port.c_str(), &end, 10);
  // An empty port needs its own test, since strtoul() leaves end at the terminator there too. A
  // negative or overflowing number comes back as a huge one and fails the range check. Port 0
  // passes and means any free port.
  if (port.empty() || *end != '\0' || n > 65535 || o.address.empty()) {
    if (error) *error = "QN_SERVE must be PORT or ADDRESS:PORT, not \"" + text + "\"";
    return std::nullopt;
  }
  o.port = static_cast<uint16_t>(n);
  return o;
}

std::unique_ptr<Server> Server::start(const Options &options, std::string *error) {
  auto s = std::make_unique<LiveServer>(options);
  // A server that failed to listen is destroyed here, and the reason is left in error.
  if (!s->listen(error)) return nullptr;
  if (options.address != "127.0.0.1" && options.address != "localhost" && options.address != "::1")
    std::fprintf(stderr,
                 "\n*** live view: serving on %s, not only on this machine: anyone who can reach it and\n"
                 "*** has the token sees the desktop and can use it\n\n",
                 options.address.c_str());
  return s;
}

}  // namespace qn::live_view

// Its C linkage gives the function a plain name that can be looked up without C++ name mangling.
// The table is made on the first call and the same one is answered each time.
extern "C" const qn::live_view::EntryPoints *qnLiveViewEntry() {
  using namespace qn::live_view;
  // The first entry gives up ownership of the server: the caller must hand it back to the second,
  // whose delete stops the threads through the virtual destructor.
  static const EntryPoints entry{
      [](const Options &options, std::string *error) { return Server::start(options, error).release(); },
      [](Server *server) { delete server; },
      options_from_environment,
  };
  return &entry;
}
