// The command line of awt-demo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace demo {

struct Options {
  std::string outDir = "awt-demo-out";
  // --screen WxH or WxHxDEPTH; unset: the window system's default (or
  // QN_SCREEN and QN_DEPTH).
  std::optional<int> width, height, depth;
  // --trace MASK: the trace library's categories, written to
  // <outDir>/trace.log; unset: no tracing (or KOVAZ_TRACE as it stands).
  std::optional<std::string> trace;
  // --serve [PORT]: serve the desktop live instead of the scripted session.
  std::optional<uint16_t> serve;
  bool help = false;
};

// The options, or nothing with a message in *error.
std::optional<Options> parseOptions(int argc, char **argv, std::string *error);
const char *usage();

}  // namespace demo
