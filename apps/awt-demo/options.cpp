/*
 * Turns the argument list into an Options value or into one error message. parseOptions walks the
 * arguments once, left to right, and passes screen, mask and port values through checks that
 * accept a text only when all of it fits the expected form. The first argument that fails ends the
 * walk with an empty result, so the caller never sees half-filled options.
 */
#include "options.hpp"

#include <charconv>
#include <string_view>
#include <vector>

namespace demo {
namespace {

// The test on end refuses trailing text, so "12a" fails, as does an empty text. Zero, negative and
// overflowing numbers give nothing too.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// "1024x768" or "1024x768x16".
bool parseScreen(std::string_view text, Options *o) {
  std::vector<std::string_view> parts;
  // "1024x768x16" is cut at positions 4 and 8 into three parts. A trailing x, as in "1024x",
  // leaves an empty last part, which number() then refuses.
  for (size_t start = 0;;) {
    const size_t x = text.find('x', start);
    parts.push_back(text.substr(start, x == std::string_view::npos ? std::string_view::npos : x - start));
    if (x == std::string_view::npos) break;
    start = x + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  // The fields are set before the checks are complete; on false parseOptions drops the whole
  // Options, so partial values go nowhere.
  o->width = number(parts[0]);
  o->height = number(parts[1]);
  if (!o->width || !o->height) return false;
  if (parts.size() == 3) {
    o->depth = number(parts[2]);
    if (!o->depth || (*o->depth != 8 && *o->depth != 16 && *o->depth != 24)) return false;
  }
  return true;
}

// A mask in hex ("0x1f"), decimal ("31") or "all".
bool validMask(std::string_view text) {
  if (text == "all") return true;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const std::string_view digits = hex ? text.substr(2) : text;
  // Eight hex digits fill exactly 32 bits, but ten decimal digits can reach 9999999999, so the
  // limit in the return is still needed: 4294967295 passes, 4294967296 does not. A bare "0x" has
  // no digits left and fails here.
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
  unsigned long long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  return ec == std::errc() && end == digits.data() + digits.size() && value <= 0xFFFFFFFFull;
}

}  // namespace

// The defaults and depths named in this text repeat Options::outDir and the test in parseScreen;
// change them together.
const char *usage() {
  return "usage: awt-demo [--out DIR] [--screen WxH[xDEPTH]] [--trace MASK] [--serve [PORT]] [--help]\n"
         "\n"
         "Opens a frame with a menu bar, a gallery of every drawing primitive and\n"
         "face and a page of controls, a form and an images window; plays a\n"
         "scripted session of device input (clicks, a drag, typed keys, controls,\n"
         "a dialog, menus, the form, a frame move and resize), then writes PNG\n"
         "screenshots and a log of the events Java received, and exits.\n"
         "\n"
         "  --out DIR             output folder (default awt-demo-out): desktop.png,\n"
         "                        dialog.png, menu.png, events.log, and trace.log\n"
         "                        when tracing\n"
         "  --screen WxH[xDEPTH]  screen size in pels and depth in bits per pel\n"
         "                        (8, 16 or 24; default 1024x768x24)\n"
         "  --trace MASK          trace the library's categories of MASK (hex as 0x1f,\n"
         "                        decimal, or all) into DIR/trace.log\n"
         "  --serve [PORT]        instead of the scripted session, serve the desktop live\n"
         "                        to a browser at http://127.0.0.1:PORT/ (default 0: a\n"
         "                        free port) on the real clock, until stopped (Ctrl+C\n"
         "                        or the page's quit button); prints the address\n"
         "  --help                this text\n";
}

std::optional<Options> parseOptions(int argc, char **argv, std::string *error) {
  Options o;
  for (int k = 1; k < argc; ++k) {
    const std::string_view a = argv[k];
    auto value = [&](const char *name) -> std::optional<std::string_view> {
      if (k + 1 >= argc) {
        *error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      // Moving k here makes the loop skip the value. The next argument is taken as it is, even
      // when it begins with a dash.
      return std::string_view(argv[++k]);
    };
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the line still gives an error
      // instead of the help.
      o.help = true;
    } else if (a == "--out") {
      const auto v = value("--out");
      if (!v) return std::nullopt;
      if (v->empty()) {
        *error = "--out needs a folder";
        return std::nullopt;
      }
      o.outDir = std::string(*v);
    } else if (a == "--screen") {
      const auto v = value("--screen");
      if (!v) return std::nullopt;
      if (!parseScreen(*v, &o)) {
        *error = "--screen " + std::string(*v) + ": expected WxH or WxHxDEPTH with DEPTH 8, 16 or 24";
        return std::nullopt;
      }
    } else if (a == "--trace") {
      const auto v = value("--trace");
      if (!v) return std::nullopt;
      if (!validMask(*v)) {
        *error = "--trace " + std::string(*v) + ": expected a mask such as 0x1f, 31 or all";
        return std::nullopt;
      }
      // The mask stays as typed, because main passes the text on through the environment.
      o.trace = std::string(*v);
    } else if (a == "--serve") {
      // Set first, so that a bare --serve, or one followed by another option, means port 0.
      o.serve = 0;
      // The port is optional: a number right after the option.
      if (k + 1 < argc && argv[k + 1][0] != '-') {
        const std::string_view v = argv[++k];
        int port = -1;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
        // The range is checked while port is still an int: cast to 16 bits, 80000 would silently
        // become 14464.
        if (ec != std::errc() || end != v.data() + v.size() || port < 0 || port > 65535) {
          *error = "--serve " + std::string(v) + ": expected a port from 0 to 65535";
          return std::nullopt;
        }
        o.serve = static_cast<uint16_t>(port);
      }
    } else {
      *error = "unknown argument " + std::string(a);
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace demo
