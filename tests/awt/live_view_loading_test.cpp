// The live view's library (and its HTTP and TLS libraries) is loaded only
// when a program serves: a program that starts the toolkit and draws never
// has it in its address space; serving loads it from beside the façade.
#include <arpa/inet.h>
#include <link.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "facade/awt.hpp"

namespace {

bool loaded(const char *name) {
  struct Search {
    const char *name;
    bool found = false;
  } search{name};
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        auto *s = static_cast<Search *>(data);
        const char *path = info->dlpi_name;
        const char *base = path ? std::strrchr(path, '/') : nullptr;
        if (path && std::strcmp(base ? base + 1 : path, s->name) == 0) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

// A port of 127.0.0.1 held by a listening socket of the test, so that the
// server's bind fails at once.
class BusyPort {
 public:
  BusyPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&a), size) == 0 && listen(fd_, 1) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~BusyPort() {
    if (fd_ >= 0) close(fd_);
  }
  BusyPort(const BusyPort &) = delete;
  BusyPort &operator=(const BusyPort &) = delete;
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST(LiveViewLoading, OnlyWhenTheProgramServes) {
  unsetenv("QN_SERVE");
  ASSERT_TRUE(awt::Toolkit::start().ok);
  awt::Frame frame("unserved");
  frame.reshape({10, 10, 120, 80});
  const awt::Status shown = frame.show();
  ASSERT_TRUE(shown.ok) << shown.error;
  ASSERT_TRUE(awt::Toolkit::sync());
  EXPECT_FALSE(loaded("libqn_live_view.so"));
  EXPECT_FALSE(loaded("libssl.so.3"));

  const BusyPort busy;
  ASSERT_NE(busy.port(), 0);
  const awt::Status served = awt::Toolkit::serve(busy.port());
  EXPECT_FALSE(served.ok);
  EXPECT_NE(served.error.find("the live view did not start"), std::string::npos) << served.error;
  EXPECT_TRUE(loaded("libqn_live_view.so"));
  frame.dispose();
}

// QN_SERVE reaches the loaded library, which reads it and reports a bad value.
TEST(LiveViewLoading, ServeVariableIsReadByTheLoadedLibrary) {
  setenv("QN_SERVE", "not a port", 1);
  const awt::Status started = awt::Toolkit::start();
  unsetenv("QN_SERVE");
  EXPECT_FALSE(started.ok);
  EXPECT_NE(started.error.find("QN_SERVE"), std::string::npos) << started.error;
  EXPECT_TRUE(loaded("libqn_live_view.so"));
}

}  // namespace
