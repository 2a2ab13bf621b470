#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quorvex {

// Writes data to path so that readers only ever see the old file or the new one, whole: the
// bytes go to a new file beside it, which is renamed over the old one once written and closed.
// A failed write (disk full, no permission, a missing directory) leaves the previous file as
// it was and removes the partial one. On failure returns false with a message naming the file
// and the reason in *error.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error);

// The two halves of WriteFileAtomically for writers that stream their bytes. CreateFileBeside
// opens a new file beside path (never one that exists) and names it in *temporary; on failure
// returns nullptr with errno's value in *err. ReplaceWithFile renames the written and closed
// temporary over path; on failure it removes the temporary and names path and the reason.
std::FILE* CreateFileBeside(const std::string& path, std::string* temporary, int* err);
bool ReplaceWithFile(const std::string& path, const std::string& temporary, std::string* error);

} // namespace quorvex
