// The live view's server as a browser meets it (over HTTP on loopback): the
// token, the page, the event stream with a whole frame first and changed
// rectangles after, input posts as device input, one input holder, and
// malformed messages dropped and counted. Then its parts: the input
// messages, the key mapping, the rectangle coalescing and the encodings.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "frame_encoding.h"
#include "input_mapping.h"
#include "qn/qn_gpi.h"
#include "qn/qn_live_view.h"
#include "qn/qn_screen.h"
#include "support.h"

namespace qntest {
namespace {

using namespace qn::live_view;

// One event stream read on a thread of its own into a text, over a plain
// socket so that closing it ends the read at once.
class Stream {
 public:
  // Connects and sends the request on the caller's thread; the reader starts only once the whole
  // request is out. If either step fails, ended_ is set before a second thread exists, so no lock
  // is needed, and later waits return npos at once instead of running for 10 s.
  Stream(uint16_t port, const std::string &token) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET /events?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a send to a closed socket into an error return; without it SIGPIPE would
    // end the whole test process.
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      ended_ = true;
      return;
    }
    // Appends whatever arrives, the answer's HTTP header lines included, so the text is searched
    // by pattern and not by fixed offsets.
    thread_ = std::thread([this] {
      char buf[65536];
      for (;;) {
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        // The lock is taken only after recv returns. Held across the blocking call, it would keep
        // every waiter from looking at the text until more bytes came.
        std::lock_guard lock(mutex_);
        // Zero is an orderly close by the server, a negative value an error or the shutdown in
        // close(); both end the stream for the waiters.
        if (n <= 0) {
          ended_ = true;
          grew_.notify_all();
          return;
        }
        text_.append(buf, static_cast<size_t>(n));
        grew_.notify_all();
      }
    });
  }
  ~Stream() { close(); }
  // May be called more than once: fd_ is -1 after the first call, so the destructor does nothing
  // after an explicit close.
  void close() {
    if (fd_ < 0) return;
    // Wakes the reader from a blocking recv, without which the join could wait for ever. The
    // descriptor is closed only after the join, so its number can't be reused while the reader
    // still holds it.
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
    fd_ = -1;
  }
  // Waits until the text from `from` on matches; the match's end, or npos
  // after 10 s. *m gets the match and its groups.
  size_t waitFor(const std::regex &re, size_t from = 0, std::vector<std::string> *m = nullptr) {
    std::unique_lock lock(mutex_);
    size_t end = std::string::npos;
    // The condition is tested once before sleeping and again after each append, so text that is
    // already there matches without a wait.
    grew_.wait_for(lock, std::chrono::seconds(10), [&] {
      std::smatch found;
      // Cutting the text at `from` lets a pattern that starts with ^ match exactly there, which is
      // how the tests step from one line to the next. The min keeps substr from throwing when
      // `from` lies beyond the text read so far.
      const std::string rest = text_.substr(std::min(from, text_.size()));
      // With no match the wait goes on while the stream is open. Once it has ended no more text
      // can come, so the wait stops and end stays npos.
      if (!std::regex_search(rest, found, re)) return ended_;
      // Copies the groups out as strings, since the match refers into rest, which dies with this
      // call. Index 0 is the whole match, 1 the first group.
      if (m) m->assign(found.begin(), found.end());
      // The position counts from the start of rest, so `from` is added back: a match at 5 of
      // length 10 with `from` 100 gives 115, ready to be the next `from`.
      end = from + static_cast<size_t>(found.position(0) + found.length(0));
      return true;
    });
    return end;
  }
  // Where the line holding pos ends (after its newline), waiting for it.
  size_t lineEnd(size_t pos) {
    // Finds the newline with a plain search, so a line with a whole screen's data in it can be
    // passed over without a regex. Returns npos if the stream ends or 10 s pass first.
    std::unique_lock lock(mutex_);
    size_t end = std::string::npos;
    grew_.wait_for(lock, std::chrono::seconds(10), [&] {
      const size_t nl = text_.find('\n', pos);
      if (nl == std::string::npos) return ended_;
      end = nl + 1;
      return true;
    });
    return end;
  }
  // A digest for failure messages: of each frame line only the letter and its numbers are kept, so
  // the encoded pels don't flood the test's output.
  std::string text() {
    std::lock_guard lock(mutex_);
    static const std::regex lineStart("data: [rcpf] [0-9 ]*");
    std::string out;
    for (auto it = std::sregex_iterator(text_.begin(), text_.end(), lineStart); it != std::sregex_iterator();
         ++it)
      out += it->str() + "\n";
    return out;
  }
  // Waits for the hello event and takes the hex id from it, which input posts must name. Empty if
  // no hello came, which the tests check before they post.
  std::string viewerId() {
    std::vector<std::string> m;
    if (waitFor(std::regex("event: hello\ndata: ([0-9a-f]+) "), 0, &m) == std::string::npos) return {};
    return m[1];
  }

 private:
  int fd_ = -1;
  std::thread thread_;
  // Guards text_ and ended_, which the reader writes and the waiters read.
  std::mutex mutex_;
  std::condition_variable grew_;
  std::string text_;
  bool ended_ = false;
};

// Gives each test a running server with default options and a client for it. Streams are locals of
// the test bodies, so they are closed before TearDown stops the server.
class LiveViewTest : public QnTest {
 protected:
  void SetUp() override {
    QnTest::SetUp();
    server_ = Server::start(Options{}, &error_);
    // Stops here when the start failed, since the next line needs the server's port.
    ASSERT_TRUE(server_) << error_;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }
  void TearDown() override {
    // Released in the reverse order of SetUp: the client's connection goes before the server it
    // talks to.
    client_.reset();
    server_.reset();
    QnTest::TearDown();
  }
  // Joins the token with ? or &, as the path needs: "/input?viewer=ab" becomes
  // "/input?viewer=ab&token=...".
  std::string withToken(const std::string &path) {
    return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + server_->token();
  }
  // Returns the HTTP status, or -1 when no answer came, which equals no real status and so fails
  // any check for an expected one.
  int post(const std::string &viewer, const std::string &body) {
    auto r = client_->Post(withToken("/input?viewer=" + viewer), body, "text/plain");
    return r ? r->status : -1;
  }

  std::string error_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(LiveViewTest, TheAddressIsOnLoopbackWithATokenOf128Bits) {
  EXPECT_NE(server_->port(), 0);
  // 32 hex digits of 4 bits each make the 128 bits.
  EXPECT_TRUE(std::regex_match(server_->token(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(server_->url(),
            "http://127.0.0.1:" + std::to_string(server_->port()) + "/?token=" + server_->token());
  std::string error;
  // Runs beside the fixture's server, which shows that the token belongs to one start and that two
  // servers can listen at once.
  auto other = Server::start(Options{}, &error);
  ASSERT_TRUE(other) << error;
  EXPECT_NE(other->token(), server_->token());
}

TEST_F(LiveViewTest, RequestsWithoutTheTokenGet403AndNothingElse) {
  // As long as the real token, so that a check of the length alone would not refuse it.
  const std::string wrong(server_->token().size(), '0');
  // The last path has the right token with one digit too many, which a comparison of the prefix
  // would let through. The unknown path must get 403 and not 404, so that the answer doesn't tell
  // which paths exist.
  const std::vector<std::string> paths = {"/",
                                          "/?token=" + wrong,
                                          "/events",
                                          "/events?token=",
                                          "/input?viewer=x",
                                          "/etc/passwd",
                                          "/?token=" + server_->token() + "0"};
  for (const std::string &path : paths) {
    auto get = client_->Get(path);
    ASSERT_TRUE(get) << path;
    EXPECT_EQ(get->status, 403) << path;
    EXPECT_EQ(get->body, "") << path;
    auto posted = client_->Post(path, "m 1 1\nd 1", "text/plain");
    ASSERT_TRUE(posted) << path;
    EXPECT_EQ(posted->status, 403) << path;
  }
  // Seven paths, each asked by GET and by POST, make 14.
  EXPECT_EQ(server_->stats().refused, 14u);
  EXPECT_EQ(server_->stats().inputs, 0u);
}

TEST_F(LiveViewTest, WithTheTokenOnlyThePageIsServed) {
  auto page = client_->Get(withToken("/"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<canvas id=\"desktop\""), std::string::npos);
  // /input is here because it is a path for posts: a GET of it is answered like an unknown page
  // even with the token.
  for (const char *path : {"/page.html", "/events/../etc/passwd", "/favicon.ico", "/input"}) {
    auto r = client_->Get(withToken(path));
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
}

void fill(UiThread &ui, HWND w, RECTL r, LONG rgb) {
  ui.run([&] {
    const HPS hps = WinGetPS(w);
    // Puts the presentation space into RGB mode, so that the fill takes its colour as 0xRRGGBB and
    // not as an index into the colour table.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &r, rgb);
    WinReleasePS(hps);
  });
}

TEST_F(LiveViewTest, AViewerGetsTheWholeScreenFirstThenOnlyChangedRectangles) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 100, 200, 60, 40);
  // The window's first painting must be over before the stream opens, or it could arrive later as
  // a change and be taken for the fill below.
  ASSERT_TRUE(ui.waitIdle());
  Stream s(server_->port(), server_->token());
  ASSERT_FALSE(s.viewerId().empty());
  // The whole screen, then the pointer's shape and place (the pels' data is
  // skipped by hand: std::regex recurses once per character).
  size_t whole = s.waitFor(std::regex("event: frame\ndata: f 1024 768\ndata: r 0 0 1024 768 [pz] "));
  ASSERT_NE(whole, std::string::npos);
  // The ^ ties the pattern to the line right after the pels, so the pointer's shape must follow
  // the screen directly.
  whole = s.waitFor(std::regex("^data: c [0-9]+ [0-9]+ [0-9]+ [0-9]+ "), s.lineEnd(whole));
  ASSERT_NE(whole, std::string::npos);
  whole = s.waitFor(std::regex("^data: p [0-9]+ [0-9]+\n\n"), s.lineEnd(whole));
  ASSERT_NE(whole, std::string::npos);

  // Counted from the window's bottom left, this covers columns 110 to 130 and, from the top of the
  // screen, rows 543 to 563. The checks below allow the whole window, rows 528 to 568.
  fill(ui, w, RECTL{10, 5, 30, 25}, 0xFF0000);
  std::vector<std::string> m;
  const size_t next =
      s.waitFor(std::regex("event: frame\ndata: r ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+) ([pz]) "), whole, &m);
  ASSERT_NE(next, std::string::npos);
  ASSERT_NE(next, std::string::npos);
  // Within the window, counted from the top: rows 768 - 240 to 768 - 200.
  const int x = std::stoi(m[1]), y = std::stoi(m[2]), cx = std::stoi(m[3]), cy = std::stoi(m[4]);
  EXPECT_GE(x, 100);
  EXPECT_GE(y, 768 - 240);
  EXPECT_LE(x + cx, 160);
  EXPECT_LE(y + cy, 768 - 200);
  // next stands just before the encoded pels, so the difference is the length of the data and its
  // newline.
  EXPECT_LT(s.lineEnd(next) - next, 2000u);  // a small change costs few bytes
  const Stats st = server_->stats();
  // Still one after the fill: the second frame was sent as a rectangle, not as another whole
  // screen.
  EXPECT_EQ(st.fullFrames, 1u);
  EXPECT_GE(st.frames, 2u);
  EXPECT_EQ(st.viewers, 1u);
}

TEST_F(LiveViewTest, InputPostsBecomeDeviceInput) {
  UiThread ui;
  ui.createWindow(HWND_DESKTOP, 0, 0, 1024, 768);
  ASSERT_TRUE(ui.waitIdle());
  Stream s(server_->port(), server_->token());
  const std::string id = s.viewerId();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(post(id, "m 100 50"), 204);
  // The post is answered without a promise that the input has been handled, so the pointer is read
  // only when everything is idle.
  ASSERT_TRUE(qn::test::wait_all_idle());
  const qn::screen::Pointer p = qn::screen::pointer();
  EXPECT_EQ(p.x, 100);
  // The page counts rows from the top, the screen from the bottom: with 768 rows, row 50 is 767 -
  // 50 = 717.
  EXPECT_EQ(p.y, 767 - 50);
  // Beyond the screen: at its edge.
  EXPECT_EQ(post(id, "m -5 100000"), 204);
  ASSERT_TRUE(qn::test::wait_all_idle());
  // -5 becomes column 0, and 100000 becomes the bottom row 767, which is 0 from the bottom.
  EXPECT_EQ(qn::screen::pointer().x, 0);
  EXPECT_EQ(qn::screen::pointer().y, 0);
  // A move beyond the edge is clamped, not dropped, so both count.
  EXPECT_EQ(server_->stats().inputs, 2u);
}

TEST_F(LiveViewTest, MalformedMessagesAreDroppedAndCounted) {
  Stream s(server_->port(), server_->token());
  const std::string id = s.viewerId();
  ASSERT_FALSE(id.empty());
  // Covers missing, extra and non-numeric fields, stray spaces, numbers out of range and overlong
  // lines. 1114112 is 0x110000, one past the last Unicode code point. The last entry gives its
  // length, 6, because a plain C string would end at the NUL.
  const std::string bad[] = {"",
                             "m",
                             "m 1",
                             "m 1 2 3",
                             "m a b",
                             "m 1  2",
                             " m 1 2",
                             "m 1 2 ",
                             "m 99999999999 1",
                             "d 0",
                             "d 4",
                             "u",
                             "k d KeyA",
                             "k x KeyA 97",
                             "k d Key-A 97",
                             "k d KeyA 1114112",
                             "ping",
                             "ping x",
                             "quit now",
                             "zzz",
                             std::string(500, 'm'),
                             std::string("m 1\0 2", 6)};
  std::string body;
  // The empty entry becomes an empty line and counts as a message, while the newline after the
  // last entry starts no further one; otherwise the count below would be one off.
  for (const std::string &b : bad) body += b + "\n";
  // Bad lines don't fail the post that carries them.
  EXPECT_EQ(post(id, body), 204);
  EXPECT_EQ(server_->stats().malformed, std::size(bad));
  EXPECT_EQ(server_->stats().inputs, 0u);
  // Too long a post is refused whole; the server goes on.
  EXPECT_NE(post(id, std::string(100 * 1024, 'x')), 204);
  EXPECT_EQ(post(id, "ping 7"), 204);
  // The answer to a ping comes over the event stream, not in the answer to the post.
  EXPECT_NE(s.waitFor(std::regex("event: pong\ndata: 7\n")), std::string::npos);
}

TEST_F(LiveViewTest, OneViewerAtATimeHoldsTheInput) {
  UiThread ui;
  const HWND w = ui.createWindow(HWND_DESKTOP, 100, 200, 60, 40);
  ASSERT_TRUE(ui.waitIdle());
  auto first = std::make_unique<Stream>(server_->port(), server_->token());
  Stream second(server_->port(), server_->token());
  const std::string a = first->viewerId(), b = second.viewerId();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // An id that belongs to no open stream can't take the input, even while it is free.
  EXPECT_EQ(post("nobody", "m 1 1"), 409);
  // The first viewer to send input takes hold of it and keeps it until its stream closes.
  EXPECT_EQ(post(a, "m 10 10"), 204);
  EXPECT_EQ(post(b, "m 20 20"), 409);
  EXPECT_EQ(post(b, "ping 1"), 204);  // watching is free
  EXPECT_EQ(post(a, "m 11 11"), 204);
  first.reset();  // its stream closes: the input is free again
  // The server hears of the close when it next writes to the stream.
  ASSERT_TRUE(qn::test::wait_all_idle());
  // The whole screen it was sent on joining comes first: a change drawn
  // before that is in it and is sent on its own to no one.
  // Its lines are skipped one by one (std::regex recurses once per
  // character): the screen, the pointer's shape, its place.
  size_t seen = second.waitFor(std::regex("event: frame\ndata: f [0-9]+ [0-9]+\ndata: r "));
  ASSERT_NE(seen, std::string::npos) << second.text();
  seen = second.waitFor(std::regex("^data: c "), second.lineEnd(seen));
  ASSERT_NE(seen, std::string::npos) << second.text();
  seen = second.waitFor(std::regex("^data: p [0-9]+ [0-9]+\n\n"), second.lineEnd(seen));
  ASSERT_NE(seen, std::string::npos) << second.text();
  int status = 409;
  // It isn't known which write will show the server that the first stream is gone, so the second
  // viewer tries again after each change, up to 100 times.
  for (int tries = 0; tries < 100 && status == 409; ++tries) {
    // A change sent to both streams, so that the closed one is written to.
    fill(ui, w, RECTL{0, 0, 4, 4}, 0x00FF00 + tries);
    // Adding tries to the colour makes each fill change the pels; the same colour again would send
    // nothing. seen moves past each match, so every round waits for a frame of its own. 100 is the
    // window's left edge.
    seen = second.waitFor(std::regex("event: frame\ndata: r 100 "), seen);
    ASSERT_NE(seen, std::string::npos) << second.text();
    status = post(b, "m 30 30");
  }
  EXPECT_EQ(status, 204);
}

// ---- the parts ------------------------------------------------------------------

TEST(LiveViewOptions, QnServeNamesThePortAndMaybeTheAddress) {
  struct Case {
    const char *value;
    bool ok;
    const char *address;
    uint16_t port;
  };
  // A port alone means loopback, and an IPv6 address loses its brackets. Port 0 is allowed, 65536
  // is one too many for 16 bits, and a colon with nothing on one side of it is refused.
  const Case cases[] = {
      {"0", true, "127.0.0.1", 0},
      {"8080", true, "127.0.0.1", 8080},
      {"0.0.0.0:9000", true, "0.0.0.0", 9000},
      {"[::1]:7", true, "::1", 7},
      {"65536", false, "", 0},
      {"x", false, "", 0},
      {":80", false, "", 0},
      {"80:", false, "", 0},
      {"-1", false, "", 0},
  };
  for (const Case &c : cases) {
    setenv("QN_SERVE", c.value, 1);
    std::string error;
    const auto o = options_from_environment(&error);
    EXPECT_EQ(o.has_value(), c.ok) << c.value;
    if (o) {
      EXPECT_EQ(o->address, c.address) << c.value;
      EXPECT_EQ(o->port, c.port) << c.value;
    } else {
      EXPECT_NE(error.find("QN_SERVE"), std::string::npos) << c.value;
    }
  }
  unsetenv("QN_SERVE");
  std::string error;
  // An unset variable gives no options and no error text, which lets a caller tell "not asked for"
  // from a bad value.
  EXPECT_FALSE(options_from_environment(&error));
  EXPECT_EQ(error, "");
}

TEST(LiveViewInput, MessagesOfThePage) {
  using Kind = InputMessage::Kind;
  auto m = parseInput("m 12 -3");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Kind::Move);
  EXPECT_EQ(m->x, 12);
  // Negative places parse: the parser checks only the form, and the clamping to the screen comes
  // later.
  EXPECT_EQ(m->y, -3);
  m = parseInput("d 3");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Kind::ButtonDown);
  EXPECT_EQ(m->button, 3);
  m = parseInput("u 1");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Kind::ButtonUp);
  m = parseInput("k d KeyA 65");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Kind::KeyDown);
  EXPECT_EQ(m->code, "KeyA");
  EXPECT_EQ(m->character, 65u);
  m = parseInput("k u F12 0");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Kind::KeyUp);
  m = parseInput("ping 18446744073709551615");
  ASSERT_TRUE(m);
  // The largest 64-bit value, so the number must be read unsigned and at full width.
  EXPECT_EQ(m->ping, 18446744073709551615u);
  EXPECT_TRUE(parseInput("quit"));
}

TEST(LiveViewInput, KeysMapToTheScanCodesOfAUsKeyboard) {
  struct Case {
    const char *code;
    uint32_t character;
    UCHAR scan;
    USHORT ch, vk;
  };
  // The scan code follows the key and the character what was typed, so KeyA is 0x1E for both 'a'
  // and 'A'. Enter and Backspace get their control characters although the page sends 0. F1 to F10
  // run on from 0x3B (0x3B + 9 = 0x44), but F12 is 0x58 and needs an entry of its own.
  const Case cases[] = {
      {"KeyA", 'a', 0x1E, 'a', 0},
      {"KeyA", 'A', 0x1E, 'A', 0},
      {"Digit1", '!', 0x02, '!', 0},
      {"Space", ' ', 0x39, ' ', VK_SPACE},
      {"Enter", 0, 0x1C, 0x0D, VK_NEWLINE},
      {"Backspace", 0, 0x0E, 0x08, VK_BACKSPACE},
      {"F1", 0, 0x3B, 0, VK_F1},
      {"F10", 0, 0x44, 0, VK_F10},
      {"F12", 0, 0x58, 0, VK_F12},
      {"ShiftLeft", 0, 0x2A, 0, VK_SHIFT},
      {"ControlLeft", 0, 0x1D, 0, VK_CTRL},
      {"ArrowLeft", 0, 0x4B, 0, VK_LEFT},
  };
  for (const Case &c : cases) {
    const auto k = mapKey(c.code, c.character);
    ASSERT_TRUE(k) << c.code;
    EXPECT_EQ(k->scanCode, c.scan) << c.code;
    EXPECT_EQ(k->character, c.ch) << c.code;
    EXPECT_EQ(k->virtualKey, c.vk) << c.code;
  }
  EXPECT_FALSE(mapKey("KeyE", 0xE9));  // é: beyond ASCII
  EXPECT_FALSE(mapKey("F13", 0));
  EXPECT_FALSE(mapKey("MediaPlayPause", 0));
}

TEST(LiveViewFrames, RectanglesAreCoalescedAndClipped) {
  struct Case {
    std::vector<PageRect> in, out;
  };
  // The first pair spans 10 to 30 and 15 to 35, so its union is 10 to 35, a width of 25. In the
  // clipping case 95 + 10 passes the edge at 100 and leaves 5, and the rectangle of width 0
  // vanishes. The last covers 7000 of 10000 pels and grows to the whole screen.
  const Case cases[] = {
      {{{10, 10, 20, 20}, {15, 15, 20, 20}}, {{10, 10, 25, 25}}},                            // overlapping
      {{{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},              // far apart
      {{{10, 10, 5, 5}, {10, 10, 5, 5}}, {{10, 10, 5, 5}}},                                  // the same twice
      {{{-5, -5, 10, 10}, {95, 95, 10, 10}, {0, 0, 0, 7}}, {{0, 0, 5, 5}, {95, 95, 5, 5}}},  // clipped, empty
      {{{0, 0, 100, 70}}, {{0, 0, 100, 100}}},  // most of the screen: all of it
  };
  for (const Case &c : cases) EXPECT_EQ(coalesce(c.in, 100, 100), c.out);
}

// The inverse of zlibRgb for the round trip below: three bytes a pel, red first, so 12 34 56
// becomes 0x123456. Returns an empty vector if the data is damaged or doesn't hold exactly the
// expected number of pels.
std::vector<uint32_t> inflateRgb(const std::string &z, size_t pels) {
  std::vector<unsigned char> rgb(pels * 3);
  // uncompress reads this as the room in the buffer and writes back the length it produced, so a
  // short stream shows up in the comparison.
  uLongf size = static_cast<uLongf>(rgb.size());
  if (uncompress(rgb.data(), &size, reinterpret_cast<const Bytef *>(z.data()),
                 static_cast<uLong>(z.size())) != Z_OK ||
      size != rgb.size())
    return {};
  std::vector<uint32_t> out(pels);
  for (size_t i = 0; i < pels; ++i)
    out[i] =
        static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return out;
}

TEST(LiveViewFrames, EachRectangleGoesInTheSmallerEncoding) {
  std::vector<uint32_t> noisy(64 * 48), tiny{0x123456};
  uint32_t seed = 1;
  // A fixed seed gives the same noise on every run. The shift leaves 24 bits, so the top byte is 0
  // as in the pels that inflateRgb rebuilds.
  for (uint32_t &p : noisy) p = (seed = seed * 1664525u + 1013904223u) >> 8;
  for (const auto &[pels, w, h] : {std::tuple{&noisy, 64, 48}, std::tuple{&tiny, 1, 1}}) {
    const EncodedRect e = encodeRect(pels->data(), w, h);
    const std::string z = zlibRgb(pels->data(), w, h), p = png(pels->data(), w, h, false);
    EXPECT_EQ(e.bytes.size(), std::min(z.size(), p.size()));
    EXPECT_EQ(inflateRgb(z, pels->size()), *pels);
    // A PNG begins with one non-ASCII byte, and its name follows at offsets 1 to 3.
    EXPECT_EQ(p.substr(1, 3), "PNG");
  }
  EXPECT_EQ(encodeRect(tiny.data(), 1, 1).encoding, Encoding::Zlib);  // a PNG's headers outweigh one pel
}

TEST(LiveViewFrames, OnlyPelsThatReallyChangedAreFound) {
  ViewedScreen viewed;
  viewed.reset(100, 80, std::vector<uint32_t>(100 * 80, 7));
  // A report of the whole screen with two pels changed far apart: two
  // one-pel rectangles; nothing when the same pels come again.
  std::vector<uint32_t> fresh(100 * 80, 7);
  // The index is row * width + column, so this is column 3 of row 5 and the next is column 90 of
  // row 70, as the expected rectangles say.
  fresh[5 * 100 + 3] = 1;
  fresh[70 * 100 + 90] = 2;
  EXPECT_EQ(viewed.update({0, 0, 100, 80}, fresh), (std::vector<PageRect>{{3, 5, 1, 1}, {90, 70, 1, 1}}));
  // The first update also stored the new pels, so the same report now differs in nothing.
  EXPECT_TRUE(viewed.update({0, 0, 100, 80}, fresh).empty());
  EXPECT_EQ(viewed.pels({89, 70, 3, 1}), (std::vector<uint32_t>{7, 2, 7}));
  // A report of part of the screen: its pels only, in its own coordinates.
  const std::vector<uint32_t> part{9, 9, 7, 9};
  // The third pel, at (40, 41), is 7 as before, yet the result is the 2 by 2 box around the three
  // that changed.
  EXPECT_EQ(viewed.update({40, 40, 2, 2}, part), (std::vector<PageRect>{{40, 40, 2, 2}}));
  EXPECT_EQ(viewed.pels({40, 40, 2, 2}), part);
}

TEST(LiveViewFrames, Base64) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64("foob"), "Zm9vYg==");
  // The length is given so that the NUL byte is encoded too. The 24 bits split into 63, 63, 56 and
  // 0, which are '/', '/', '4' and 'A' in the standard alphabet; three whole bytes need no
  // padding.
  EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

}  // namespace
}  // namespace qntest
