#pragma once

// A short name of a script for logs and reports: the trimmed text before its
// first "(" or line break, at most 80 characters; when that is empty, the
// first 40 characters of the trimmed script.

#include <string>
#include <string_view>

namespace brenlow {

std::string js_summary(std::string_view script);

}  // namespace brenlow
