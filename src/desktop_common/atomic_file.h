#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace koravent {

// Writes bytes to a temporary file in the target's folder and renames it over the target, so a
// crash mid-write leaves either the old file or the new one, never a torn one. Returns false on
// any failure; the temporary file is then removed and the target is untouched.
bool write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// The same write, telling apart a folder that takes no temporary file (not writable, say) from a
// write that failed later.
enum class AtomicWrite { Done, NoTemporaryFile, Failed };
AtomicWrite replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// The name of such a temporary file as it is left behind when the process dies mid-write:
// ".<target name>.XXXXXX", the six characters chosen by mkostemp.
bool is_atomic_write_temp_name(std::string_view file_name);

}  // namespace koravent
