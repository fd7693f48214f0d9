// Oryn paths and host paths.
//
// An Oryn path has a drive letter and backslashes ("C:\work\lib\kovah.msg");
// every drive stands for the host's root folder, so that path is the host
// path "/work/lib/kovah.msg". Forward slashes are accepted as separators in
// Oryn paths too. A path with a drive always starts at the host root ("C:x"
// is "/x"); one without a drive or a leading separator is relative, on both
// sides.
#pragma once

#include <string>
#include <string_view>

namespace oryn::path {

// "C:\a\b" -> "/a/b", "\a" -> "/a", "C:" -> "/", "a\b" -> "a/b".
std::string to_host(std::string_view oryn_path);

// "/a/b" -> "C:\a\b", "/" -> "C:\", "a/b" -> "a\b".
std::string to_oryn(std::string_view host_path);

}  // namespace oryn::path
