#pragma once
// A table's backup for a save: the table file as it is on disk under a
// temporary name beside its backup, to replace the backup when committed
// together with the other table's (see save_commit.h).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "database/datapacket/file_io.h"
#include "database/project/file_stamp.h"

namespace waybook {

// The CRC-32 of a table file's bytes as a save wrote them, and the version of
// the file it holds for (`stamp.size` is -1 while nothing is known).
struct KnownCrc {
  FileStamp stamp;
  std::uint32_t crc = 0;
};

// Makes the temporary file that replaces `backup` by the bytes `table` has
// now. Where the folder's file system allows it, that is a new name (a hard
// link) of the table file itself, so that its bytes are neither copied nor
// flushed again; the link is taken only where it gives the backup the mode a
// copy would have, and for a table with no other names. Else the table is
// copied, its copy never more open than the table. The CRC-32 of the bytes is
// `known`'s when the table is still that version, else the bytes are read
// once for it. Returns the CRC-32. Throws BackupError naming the file and
// the reason.
std::uint32_t PrepareBackup(std::optional<AtomicFileWrite>& write,
                            const std::filesystem::path& table, const std::filesystem::path& backup,
                            const KnownCrc& known);

// The CRC-32 of a file's bytes. Throws Error naming the file and the reason.
std::uint32_t Crc32OfFile(const std::filesystem::path& file);

// The table file is also named `backup` (a save stopped after the backups
// were taken as new names of the tables).
bool IsAlsoNamed(const std::filesystem::path& table, const std::filesystem::path& backup);

}  // namespace waybook
