// Releases made at test time: archives written with libarchive, signed by Debian's minisign
// with a throw-away key, and a per-user install folder to put them into.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/test_support.h"

namespace koravent::shell::testing {

namespace fs = std::filesystem;
using app::testing::read_text;
using app::testing::write_text;

struct Entry {
  enum Kind { File, Folder, Link };
  std::string name;
  Kind kind = File;
  std::string content;  // a file's bytes, a link's target
  mode_t mode = 0644;
};

inline std::vector<Entry> good_release(const std::string& program = "#!/bin/sh\necho new\n") {
  return {{"bin", Entry::Folder, "", 0755},
          {"bin/koravent", Entry::File, program, 0755},
          {"share/koravent/notes.txt", Entry::File, "release notes", 0644}};
}

// A gzip-compressed tar archive of exactly these entries.
inline std::string make_archive(const std::vector<Entry>& entries) {
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                 archive_write_free);
  archive_write_set_format_pax_restricted(writer.get());
  archive_write_add_filter_gzip(writer.get());
  std::vector<char> buffer(16 * 1024 * 1024);
  size_t used = 0;
  if (archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error("archive");
  for (const auto& item : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname(entry.get(), item.name.c_str());
    archive_entry_set_perm(entry.get(), item.mode);
    if (item.kind == Entry::Folder) {
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
    } else if (item.kind == Entry::Link) {
      archive_entry_set_filetype(entry.get(), AE_IFLNK);
      archive_entry_set_symlink(entry.get(), item.content.c_str());
    } else {
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
    }
    archive_write_header(writer.get(), entry.get());
    if (item.kind == Entry::File) {
      archive_write_data(writer.get(), item.content.data(), item.content.size());
    }
  }
  archive_write_close(writer.get());
  return std::string(buffer.data(), used);
}

inline void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

inline std::string to_base64(const std::string& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);
  return text;
}

inline std::string from_base64(const std::string& text) {
  std::string bytes(text.size(), '\0');
  size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                    text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  bytes.resize(length);
  return bytes;
}

// A throw-away minisign key pair made by Debian's minisign, without a password.
class SigningKey {
 public:
  explicit SigningKey(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    run("minisign -G -W -f -p " + (folder_ / "key.pub").string() + " -s " +
        (folder_ / "key.sec").string());
  }

  // Base64 of the public key file, as the program is given it.
  std::string public_key() const { return to_base64(read_text(folder_ / "key.pub")); }

  // The .minisig file of `archive` with this trusted comment; legacy: "Ed" instead of "ED".
  std::string sign(const std::string& archive, const std::string& comment,
                   bool legacy = false) const {
    const auto file = folder_ / "signed.bin";
    write_text(file, archive);
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + (folder_ / "key.sec").string() +
        " -m " + file.string() + " -x " + (folder_ / "signed.minisig").string() + " -t '" +
        comment + "'");
    return read_text(folder_ / "signed.minisig");
  }

 private:
  fs::path folder_;
};

// Line `index` of a minisign file, and the same file with that line replaced.
inline std::string line_of(const std::string& file, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  return file.substr(start, file.find('\n', start) - start);
}

inline std::string with_line(const std::string& file, size_t index, const std::string& line) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  return file.substr(0, start) + line + file.substr(file.find('\n', start));
}

// <root>/versions/{0.21.0,0.22.10}, `current` -> versions/0.22.10, and leftovers of a killed
// earlier attempt in both folders.
inline fs::path make_install(const fs::path& root) {
  for (const char* version : {"0.21.0", "0.22.10"}) {
    const auto bin = root / "versions" / version / "bin";
    fs::create_directories(bin);
    write_text(bin / "koravent", std::string("old ") + version);
    fs::permissions(bin / "koravent", fs::perms::owner_all);
  }
  fs::create_symlink("versions/0.22.10", root / "current");
  write_text(root / ".incoming-0123456789abcdef", "half a download");
  fs::create_directories(root / "versions" / ".incoming-0123456789abcdef" / "bin");
  return root / "versions" / "0.22.10" / "bin" / "koravent";
}

// Every path under `folder` (links not followed), to see what an attempt changed.
inline std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    paths.insert(fs::relative(it->path(), folder).string());
  }
  return paths;
}

}  // namespace koravent::shell::testing
