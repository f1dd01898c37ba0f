#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace koravent::exports {

// The name of copy n: "base.ext" for n = 0, "base (n).ext" for 1 to 99.
std::string candidate_name(std::string_view base, std::string_view extension, int n);

// A new, empty file that this call created and holds open for writing.
struct CreatedFile {
  std::filesystem::path path;
  int fd = -1;
};
// All 100 names of the base are taken.
struct AllNamesTaken {};
// The folder refused the creation for another reason (permissions, full disk, ...).
struct CreateFailed {};

using FreeNameOutcome = std::variant<CreatedFile, AllNamesTaken, CreateFailed>;

// Creates the first free name of the base in the folder. A name is taken when anything at all
// is there (file, folder, link, dangling or not): an existing file is never opened and no link
// is ever followed, so a save can neither overwrite nor be redirected.
FreeNameOutcome create_free_file(const std::filesystem::path& folder, std::string_view base,
                                 std::string_view extension);

// Writes all bytes into the file created above and closes it; on any failure the file is
// removed again, so no torn export stays behind. Returns true when the whole file is written.
bool fill_new_file(const CreatedFile& file, std::string_view bytes);

}  // namespace koravent::exports
