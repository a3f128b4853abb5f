#pragma once

#include <string>

namespace host {

// The standard reason phrase of an HTTP status code ("Not Found" for 404), for answers that
// carry none, as HTTP/2 and HTTP/3 never do; empty for a code without one.
std::string standard_reason_phrase(long status);

}  // namespace host
