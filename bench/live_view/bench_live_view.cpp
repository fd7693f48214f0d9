// The live view's latency on loopback: from an input post of a client to
// the first frame carrying the changed pels of its effect at that client,
// beside the limit of the same transport (a post answered at once on the
// client's event stream: "ping" and "pong"), measured in the same run; and
// the bytes sent per change for changes of a few sizes. The window the
// clicks go to paints a square of the given side at each click, in a
// colour of its own, and nothing else.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "qn/qn_live_view.h"
#include "qn/qn_test.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr LONG kPadX = 100, kPadY = 100, kPadW = 600, kPadH = 400;
std::atomic<int> gSide{12};
std::atomic<int> gClicks{0};

MRESULT padProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1DOWN) {
    const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    const int half = gSide / 2;
    const HPS hps = WinGetPS(hwnd);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{x - half, y - half, x - half + gSide, y - half + gSide};
    // A colour of its own for every click, so that every click changes the
    // pels it covers.
    WinFillRect(hps, &r, static_cast<LONG>((static_cast<uint32_t>(++gClicks) * 2654435761u) >> 8));
    WinReleasePS(hps);
    return reinterpret_cast<MRESULT>(1);
  }
  if (msg == WM_PAINT) {
    RECTL r{};
    if (HPS hps = WinBeginPaint(hwnd, 0, &r)) {
      GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
      WinFillRect(hps, &r, 0xF0F0F0);
      WinEndPaint(hps);
    }
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The window the clicks go to, on a thread of its own.
class Pad {
 public:
  Pad() {
    thread_ = std::thread([this] {
      hab_ = WinInitialize(0);
      hmq_ = WinCreateMsgQueue(hab_, 0);
      WinRegisterClass(hab_, "bench.LivePad", padProc, 0, 0);
      WinCreateWindow(HWND_DESKTOP, "bench.LivePad", "", WS_VISIBLE, kPadX, kPadY, kPadW, kPadH, 0, HWND_TOP,
                      0, nullptr, nullptr);
      ready_ = true;
      QMSG q;
      while (WinGetMsg(hab_, &q, 0, 0, 0)) WinDispatchMsg(hab_, &q);
    });
    while (!ready_) std::this_thread::yield();
    if (!qn::test::wait_idle(hmq_)) std::fprintf(stderr, "bench_live_view: the pad did not settle\n");
  }
  ~Pad() {
    WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
    thread_.join();
  }

 private:
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

// The client: its event stream read on a thread into events stamped with
// their arrival, and its posts on one kept-alive connection.
class Client {
 public:
  struct Event {
    std::string name, data;
    size_t bytes;
    Clock::time_point at;
  };

  Client(uint16_t port, const std::string &token) : token_(token), http_("127.0.0.1", port) {
    http_.set_tcp_nodelay(true);
    http_.set_keep_alive(true);
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET /events?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      std::abort();
    reader_ = std::thread([this] { read(); });
    const Event hello = waitFor([](const Event &e) { return e.name == "hello"; });
    viewer_ = hello.data.substr(6, hello.data.find(' ', 6) - 6);  // after "data: "
  }
  ~Client() {
    shutdown(fd_, SHUT_RDWR);
    reader_.join();
    close(fd_);
  }
  void post(const std::string &body) {
    auto r = http_.Post("/input?token=" + token_ + "&viewer=" + viewer_, body, "text/plain");
    if (!r || r->status != 204) {
      std::fprintf(stderr, "bench_live_view: the post failed (%d, %s)\n", r ? r->status : -1,
                   r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
      std::abort();
    }
  }
  // The first event from now on that passes `match`.
  template <class F>
  Event waitFor(F &&match) {
    std::unique_lock lock(mutex_);
    for (;;) {
      while (next_ < events_.size()) {
        Event &e = events_[next_++];
        if (match(e)) return e;
      }
      arrived_.wait(lock);
    }
  }
  void skipAll() {
    std::lock_guard lock(mutex_);
    next_ = events_.size();
  }

 private:
  void read() {
    std::string text;
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return;
      const Clock::time_point now = Clock::now();
      text.append(buf, static_cast<size_t>(n));
      std::lock_guard lock(mutex_);
      // Events end with an empty line; the chunk sizes of the transfer
      // encoding stand between them on lines of their own.
      for (size_t end; (end = text.find("\n\n")) != std::string::npos;) {
        Event e{{}, {}, end + 2, now};
        for (size_t pos = 0; pos <= end;) {
          const size_t nl = text.find('\n', pos);
          const std::string_view line(text.data() + pos, nl - pos);
          if (line.starts_with("event: ")) e.name = line.substr(7);
          if (line.starts_with("data: ")) e.data.append(line).append("\n");
          pos = nl + 1;
        }
        text.erase(0, end + 2);
        if (!e.name.empty()) events_.push_back(std::move(e));
      }
      arrived_.notify_all();
    }
  }

  std::string token_, viewer_;
  httplib::Client http_;
  int fd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
  size_t next_ = 0;
};

struct Rig {
  Pad pad;
  std::unique_ptr<qn::live_view::Server> server = qn::live_view::Server::start({});
  Client client{server->port(), server->token()};
};
Rig &rig() {
  static Rig r;
  return r;
}

std::map<std::string, std::vector<double>> gSamples;  // microseconds, by benchmark
std::map<int, double> gBytesPerChange;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_LoopbackRoundTrip(benchmark::State &state) {
  Client &c = rig().client;
  uint64_t n = 0;
  for (auto _ : state) {
    const std::string id = std::to_string(++n);
    c.skipAll();
    const Clock::time_point t0 = Clock::now();
    c.post("ping " + id);
    const Client::Event e = c.waitFor(
        [&](const Client::Event &ev) { return ev.name == "pong" && ev.data == "data: " + id + "\n"; });
    const double us = std::chrono::duration<double, std::micro>(e.at - t0).count();
    state.SetIterationTime(us / 1e6);
    gSamples["roundtrip"].push_back(us);
  }
}
BENCHMARK(BM_LoopbackRoundTrip)->UseManualTime()->Iterations(300);

// Whether a frame carries a rectangle over the page pel (x, y).
bool covers(const std::string &frame, int x, int y) {
  for (size_t pos = frame.find("data: r "); pos != std::string::npos; pos = frame.find("data: r ", pos + 1)) {
    int rx = 0, ry = 0, rw = 0, rh = 0;
    if (std::sscanf(frame.c_str() + pos, "data: r %d %d %d %d ", &rx, &ry, &rw, &rh) == 4 && x >= rx &&
        x < rx + rw && y >= ry && y < ry + rh)
      return true;
  }
  return false;
}

// A pointer move: no pels change, the page only learns where the pointer is.
void BM_MoveToPointerShown(benchmark::State &state) {
  Client &c = rig().client;
  uint64_t k = 0;
  for (auto _ : state) {
    const int x = kPadX + 10 + static_cast<int>(k++ % 2) * 20, y = 768 - kPadY - 10;
    c.skipAll();
    const Clock::time_point t0 = Clock::now();
    c.post("m " + std::to_string(x) + " " + std::to_string(y));
    const std::string shown = "data: p " + std::to_string(x) + " " + std::to_string(y) + "\n";
    const Client::Event e = c.waitFor([&](const Client::Event &ev) {
      return ev.name == "frame" && ev.data.find(shown) != std::string::npos;
    });
    const double us = std::chrono::duration<double, std::micro>(e.at - t0).count();
    state.SetIterationTime(us / 1e6);
    gSamples["move"].push_back(us);
  }
}
BENCHMARK(BM_MoveToPointerShown)->UseManualTime()->Iterations(300);

void BM_ClickToFirstChangedPels(benchmark::State &state) {
  gSide = static_cast<int>(state.range(0));
  Client &c = rig().client;
  uint64_t k = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    // Points across the pad, in page coordinates.
    const int x = kPadX + 60 + static_cast<int>((k * 37) % (kPadW - 120));
    const int y = 768 - (kPadY + 60 + static_cast<int>((k * 53) % (kPadH - 120)));
    ++k;
    c.post("m " + std::to_string(x) + " " + std::to_string(y));
    c.waitFor([&](const Client::Event &e) {
      return e.name == "frame" && e.data.find("data: p ") != std::string::npos;
    });
    c.skipAll();
    const Clock::time_point t0 = Clock::now();
    c.post("d 1\nu 1");
    const Client::Event e =
        c.waitFor([&](const Client::Event &ev) { return ev.name == "frame" && covers(ev.data, x, y); });
    const double us = std::chrono::duration<double, std::micro>(e.at - t0).count();
    state.SetIterationTime(us / 1e6);
    gSamples["click" + std::to_string(gSide)].push_back(us);
    bytes += e.bytes;
  }
  const double perChange = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["bytes_per_change"] = perChange;
  gBytesPerChange[gSide] = perChange;
}
BENCHMARK(BM_ClickToFirstChangedPels)->UseManualTime()->Arg(12)->Arg(48)->Arg(192)->Iterations(200);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  const double limit = median(gSamples["roundtrip"]);
  std::printf("\nlive view on loopback (medians): plain round trip of the transport %.0f us\n", limit);
  const double move = median(gSamples["move"]);
  std::printf("  pointer move shown after %.0f us (%.0f us over the limit), ratio limit/ours %.2f\n", move,
              move - limit, move > 0 ? limit / move : 0.0);
  for (const auto &[side, perChange] : gBytesPerChange) {
    const double click = median(gSamples["click" + std::to_string(side)]);
    std::printf(
        "  click changing %dx%d pels: first changed pels after %.0f us (%.0f us over the limit), "
        "ratio limit/ours %.2f; %.0f bytes per change (%d raw RGB bytes)\n",
        side, side, click, click - limit, click > 0 ? limit / click : 0.0, perChange, side * side * 3);
  }
  benchmark::Shutdown();
  return 0;
}
