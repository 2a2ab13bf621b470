#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// Writes data to path so that readers only ever see the old file or the new one, whole: the
// bytes go to a new file beside it, which is renamed over the old one once written and closed.
// A failed write (disk full, no permission, a missing directory) leaves the previous file as
// it was and removes the partial one. On failure returns false with a message naming the file
// and the reason in *error.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error);

} // namespace quorvex
