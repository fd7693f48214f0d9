/*
 * Converts paths between the drive-and-backslash form and the host form as plain text, without
 * looking at the file system.
 */
#include "oryn/oryn_path.h"

#include <algorithm>

namespace oryn::path {
namespace {

bool has_drive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

}  // namespace

std::string to_host(std::string_view oryn_path) {
  bool absolute = false;
  if (has_drive(oryn_path)) {
    oryn_path.remove_prefix(2);
    absolute = true;  // any drive is the host root; "C:x" counts from there too
  }
  std::string host(oryn_path);
  std::replace(host.begin(), host.end(), '\\', '/');
  // A bare "C:" becomes "/".
  if (absolute && (host.empty() || host.front() != '/')) {
    host.insert(host.begin(), '/');
  }
  return host;
}

std::string to_oryn(std::string_view host_path) {
  std::string oryn(host_path);
  std::replace(oryn.begin(), oryn.end(), '/', '\\');
  // "/x/a" becomes "C:\x\a"; a relative path gets no drive.
  if (!oryn.empty() && oryn.front() == '\\') {
    oryn.insert(0, "C:");
  }
  return oryn;
}

}  // namespace oryn::path
