// The live view's page: plain HTML and JavaScript (page.html, built in).
#pragma once

namespace qn::live_view {

extern const char *const kPage;

}  // namespace qn::live_view
