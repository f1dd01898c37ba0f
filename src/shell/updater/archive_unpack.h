#pragma once

#include <filesystem>

#include "base/result.h"

namespace koravent::shell {

// Unpacks a release archive (tar, compressed or not) into `target`, an existing empty folder.
// Only regular files and folders with relative names are taken; an absolute name, a ".."
// part, a link or a device refuses the whole archive. Every file and folder written is
// flushed to disk before this answers. On a failure what was written stays for the caller
// to remove.
Result<Done> unpack_release_archive(const std::filesystem::path& archive,
                                    const std::filesystem::path& target);

}  // namespace koravent::shell
