/*
 * Checks the translation between Oryn and host paths in both directions, using tables of pairs.
 */
#include <gtest/gtest.h>

#include "oryn/oryn_path.h"

namespace {

struct PathCase {
  const char *oryn;
  const char *host;
};

TEST(Path, OrynToHost) {
  // C:x\y becomes absolute although no backslash follows the drive; a path stays relative only if
  // it has neither a drive nor a leading separator.
  const PathCase cases[] = {
      {"C:\\work\\main\\lib\\kovah.msg", "/work/main/lib/kovah.msg"},
      {"d:\\a\\b", "/a/b"},  // every drive is the host root
      {"C:", "/"},
      {"C:\\", "/"},
      {"C:x\\y", "/x/y"},
      {"\\lib\\kovah.msg", "/lib/kovah.msg"},
      {"lib\\kovah.msg", "lib/kovah.msg"},
      {"C:/a/b", "/a/b"},
      {"", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(oryn::path::to_host(c.oryn), c.host) << c.oryn;
  }
}

TEST(Path, HostToOryn) {
  const PathCase cases[] = {
      {"C:\\work\\main\\build\\lib\\KOVAW_G.DLL", "/work/main/build/lib/KOVAW_G.DLL"},
      {"C:\\", "/"},
      {"a\\b", "a/b"},
      {"", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(oryn::path::to_oryn(c.host), c.oryn) << c.host;
  }
}

// The opposite round trip would not hold: d:\a becomes /a, which comes back as C:\a.
TEST(Path, RoundTripsAbsoluteHostPaths) {
  for (const char *host : {"/", "/tmp", "/work/main/build/lib/libKOVAW_G.so"}) {
    EXPECT_EQ(oryn::path::to_host(oryn::path::to_oryn(host)), host);
  }
}

}  // namespace
