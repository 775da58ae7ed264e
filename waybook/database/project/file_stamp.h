#pragma once
// What identifies a version of a file on disk without reading it: the file
// (device and inode, which a replacement by rename changes), its size, its
// modification time and its change time (which a rewrite in place changes
// even when the modification time is put back).

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

namespace waybook {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;  // -1: no such file
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;

  static FileStamp Of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {std::uint64_t(st.st_dev),         std::uint64_t(st.st_ino),
            std::int64_t(st.st_size),         std::int64_t(st.st_mtim.tv_sec),
            std::int64_t(st.st_mtim.tv_nsec), std::int64_t(st.st_ctim.tv_sec),
            std::int64_t(st.st_ctim.tv_nsec)};
  }
};

}  // namespace waybook
