/*
 * Keeps a project's edits in an append-only file so that they can be read back later. The file is
 * a run of frames, each a length, a CRC-32 and a payload; the first payload names the project
 * folder and each later one holds one JournalEntry. JournalWriter needs Start before Append,
 * creates its file on the first Append and holds it open under a lock. FindJournals uses that lock
 * to pass over journals still in use, and ReadJournal turns a file back into entries, stopping at
 * the first damaged frame.
 */
#include "database/project/recovery_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/save_commit.h"

namespace waybook {
namespace {

// Stands at the start of the header payload with no length before it, so projectOfHeader reads
// exactly this many bytes. Changing the text makes existing journals unreadable.
constexpr std::string_view kMagic = "waybook journal 1";
constexpr const char* kExtension = ".journal";
// Larger frames are no frames of ours: the file is damaged there.
constexpr std::uint32_t kMaxFrame = 0x7FFFFFFFu;

// Copies the number in the machine's own byte order; PayloadReader::U32 and framesOf read it back
// the same way.
void putU32(std::string& out, std::uint32_t v) {
  char bytes[4];
  std::memcpy(bytes, &v, 4);
  out.append(bytes, 4);
}

void putText(std::string& out, std::string_view text) {
  putU32(out, std::uint32_t(text.size()));
  out.append(text);
}

// Length, CRC-32 and payload, ready to be written in one go.
std::string frameOf(const std::string& payload) {
  std::string frame;
  frame.reserve(payload.size() + 8);
  putU32(frame, std::uint32_t(payload.size()));
  putU32(frame, Crc32(0, payload));
  frame += payload;
  return frame;
}

std::string headerPayload(const std::string& projectDir) {
  std::string payload(kMagic);
  putText(payload, projectDir);
  return payload;
}

// These numbers are stored in journals and parseEntry maps them back, so the two must change
// together and existing codes must keep their meaning.
std::uint8_t kindCode(RecordChange::Kind kind) {
  switch (kind) {
    case RecordChange::Kind::Insert:
      return 0;
    case RecordChange::Kind::Modify:
      return 1;
    case RecordChange::Kind::Delete:
      return 2;
  }
  return 1;
}

std::string entryPayload(const JournalEntry& entry) {
  // An upper bound that spares reallocation: type, name length and change count take 9 bytes of
  // the 16, and each change adds exactly 10 (two single bytes and two 4-byte lengths) besides its
  // records.
  std::size_t size = 16 + entry.name.size();
  for (const JournalChange& c : entry.changes) {
    size += 10 + c.before.ByteSize() + c.after.ByteSize();
  }
  std::string payload;
  payload.reserve(size);
  payload += char(entry.type);
  putText(payload, entry.name);
  putU32(payload, std::uint32_t(entry.changes.size()));
  for (const JournalChange& c : entry.changes) {
    payload += char(c.marks ? 1 : 0);
    payload += char(kindCode(c.kind));
    putText(payload, c.before.Bytes());
    putText(payload, c.after.Bytes());
  }
  return payload;
}

// Reads the fields of a payload; any overrun makes it invalid.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view bytes) : rest_(bytes) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return rest_.empty(); }
  std::uint8_t U8() {
    if (!need(1)) return 0;
    const auto v = std::uint8_t(rest_[0]);
    rest_.remove_prefix(1);
    return v;
  }
  std::uint32_t U32() {
    if (!need(4)) return 0;
    std::uint32_t v;
    std::memcpy(&v, rest_.data(), 4);
    rest_.remove_prefix(4);
    return v;
  }
  // The view points into the payload, which must outlive it. When the length itself is cut off,
  // U32 gives 0 and need(0) still fails because the reader is already marked bad.
  std::string_view Text() {
    const std::uint32_t n = U32();
    if (!need(n)) return {};
    const std::string_view text = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return text;
  }
  std::string_view Literal(std::size_t n) {
    if (!need(n)) return {};
    const std::string_view text = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return text;
  }

 private:
  // A failure is final: the rest is dropped and each later read gives zero or empty. AtEnd is then
  // true as well, so callers must check Ok too.
  bool need(std::size_t n) {
    if (ok_ && rest_.size() >= n) return true;
    ok_ = false;
    rest_ = {};
    return false;
  }
  std::string_view rest_;
  bool ok_ = true;
};

std::optional<JournalEntry> parseEntry(std::string_view payload) {
  PayloadReader in(payload);
  JournalEntry entry;
  const std::uint8_t type = in.U8();
  if (type != std::uint8_t(JournalEntry::Type::Step) &&
      type != std::uint8_t(JournalEntry::Type::Renumbering)) {
    return std::nullopt;
  }
  entry.type = JournalEntry::Type(type);
  entry.name = std::string(in.Text());
  const std::uint32_t count = in.U32();
  // Testing Ok on each round ends the loop soon after an overrun, so a wrong count cannot keep it
  // running for billions of rounds.
  for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
    JournalChange change;
    change.marks = in.U8() != 0;
    const std::uint8_t kind = in.U8();
    if (kind > 2) return std::nullopt;
    change.kind = kind == 0   ? RecordChange::Kind::Insert
                  : kind == 2 ? RecordChange::Kind::Delete
                              : RecordChange::Kind::Modify;
    auto before = Record::FromBytes(in.Text());
    auto after = Record::FromBytes(in.Text());
    if (!before || !after) return std::nullopt;
    change.before = std::move(*before);
    change.after = std::move(*after);
    entry.changes.push_back(std::move(change));
  }
  // Bytes left over after the last change also make the entry invalid, so a payload is accepted
  // only if it is used up exactly.
  if (!in.Ok() || !in.AtEnd()) return std::nullopt;
  return entry;
}

// Splits a journal's bytes into frame payloads, up to the first damaged one.
std::vector<std::string_view> framesOf(std::string_view bytes, bool& damaged) {
  std::vector<std::string_view> frames;
  damaged = false;
  while (!bytes.empty()) {
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
    if (bytes.size() < 8) {
      damaged = true;
      break;
    }
    std::memcpy(&length, bytes.data(), 4);
    std::memcpy(&crc, bytes.data() + 4, 4);
    // The subtraction cannot wrap, as fewer than 8 bytes were ruled out above. With 20 bytes left,
    // a length of 12 fits and 13 counts as damage.
    if (length > kMaxFrame || bytes.size() - 8 < length) {
      damaged = true;
      break;
    }
    const std::string_view payload = bytes.substr(8, length);
    if (Crc32(0, payload) != crc) {
      damaged = true;
      break;
    }
    frames.push_back(payload);
    bytes.remove_prefix(8 + std::size_t(length));
  }
  return frames;
}

// The project folder a header payload names, or none.
std::optional<std::string> projectOfHeader(std::string_view payload) {
  PayloadReader in(payload);
  if (in.Literal(kMagic.size()) != kMagic) return std::nullopt;
  std::string dir(in.Text());
  if (!in.Ok() || !in.AtEnd()) return std::nullopt;
  return dir;
}

// The journals' file names of a project start with the folder's own name,
// made safe for a file name, and a hash of its whole path.
std::string baseNameOf(const std::string& projectDir) {
  // Trailing slashes are dropped for the readable part only; the hash below covers projectDir as
  // given. A project must therefore be spelled the same way each time for its journals to be
  // found.
  std::string_view dir = projectDir;
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  const std::size_t slash = dir.rfind('/');
  std::string_view last = slash == std::string_view::npos ? dir : dir.substr(slash + 1);
  std::string name;
  // Works on bytes, so a UTF-8 letter of two bytes becomes two underscores. "/maps/My Trip" gives
  // "My_Trip", a hyphen and 16 hex digits; for "/" the last part is empty and "project" is used.
  for (char c : last.substr(0, 40)) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '-' || c == '_' || c == '.';
    name += plain ? c : '_';
  }
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : projectDir) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return (name.empty() ? std::string("project") : name) + "-" + hex;
}

std::filesystem::path slotPath(const std::filesystem::path& folder, const std::string& base,
                               int slot) {
  // Slot 1 has no number: base.journal, then base-2.journal, base-3.journal. All of them start
  // with the base, which is what FindJournals matches.
  return folder / (base + (slot == 1 ? std::string() : "-" + std::to_string(slot)) + kExtension);
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest; one interrupted
    // by a signal is simply tried again.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write the recovery journal %1"),
                          {SystemErrorText(file, errno)}));
    }
    bytes.remove_prefix(std::size_t(n));
  }
}

void makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw Error(Message(
        QT_TRANSLATE_NOOP("waybook", "Cannot create the folder of the recovery journal '%1': %2"),
        {folder.native(), error.message()}));
  }
}

}  // namespace

std::filesystem::path JournalFolder() {
  // A relative path in XDG_STATE_HOME or HOME is treated as if the variable were unset.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "waybook";
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = home != nullptr && home[0] == '/' ? home : "/tmp";
  return base / ".local" / "state" / "waybook";
}

JournalWriter::JournalWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Closing gives up the lock but leaves the file, so a journal that was not discarded can still be
// found by FindJournals.
JournalWriter::~JournalWriter() { close(); }

void JournalWriter::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_.clear();
  dirty_ = false;
}

// Creates no file yet: a project without edits leaves no journal. The previous journal is closed
// but stays on disk.
void JournalWriter::Start(const std::string& projectDir) {
  close();
  projectDir_ = projectDir;
}

// The first free name of the project's journals, created and locked.
void JournalWriter::create() {
  makeFolder(folder_);
  const std::string base = baseNameOf(projectDir_);
  for (int slot = 1;; ++slot) {
    const std::filesystem::path path = slotPath(folder_, base, slot);
    // O_EXCL makes the call fail on a name that exists, so another window's journal or one left
    // from earlier is never written over; the loop moves on to the next slot, up to 1000.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST && slot < 1000) continue;
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot create the recovery journal %1"),
                          {SystemErrorText(path, errno)}));
    }
    // Closes the descriptor if writing the header throws; fd_ and file_ are set only once the
    // header is written.
    FileDescriptor owned(fd);
    ::flock(fd, LOCK_EX | LOCK_NB);
    writeAll(fd, frameOf(headerPayload(projectDir_)), path);
    fd_ = owned.release();
    file_ = path;
    return;
  }
}

void JournalWriter::Append(const JournalEntry& entry) {
  if (projectDir_.empty()) return;
  if (fd_ < 0) create();
  // The frame goes out from one buffer, and nothing is forced to disk here; that waits for Flush.
  writeAll(fd_, frameOf(entryPayload(entry)), file_);
  dirty_ = true;
}

// Rewrites `file` with the given entries and goes on appending to it. Start must have set the
// project first, as the header is made from projectDir_. Until the rename `file` keeps its old
// content, so a failure before that loses nothing of it; the writer then has no open journal, and
// the next Append creates a new one.
void JournalWriter::TakeOver(const std::filesystem::path& file,
                             const std::vector<JournalEntry>& entries) {
  close();
  makeFolder(folder_);
  // The suffix comes after ".journal", so a temporary file left behind does not end with
  // kExtension and FindJournals ignores it. mkostemp replaces the X's in this string, which then
  // holds the real name.
  std::string temporary = (folder_ / (file.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC | O_APPEND);
  if (fd < 0)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot create the recovery journal %1"),
                        {SystemErrorText(file, errno)}));
  FileDescriptor owned(fd);
  try {
    ::flock(fd, LOCK_EX | LOCK_NB);
    writeAll(fd, frameOf(headerPayload(projectDir_)), temporary);
    for (const JournalEntry& entry : entries) writeAll(fd, frameOf(entryPayload(entry)), temporary);
    // The content must reach the disk before the rename, or a crash could leave the name pointing
    // at an incomplete file.
    if (::fdatasync(fd) != 0) {
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write the recovery journal %1"),
                          {SystemErrorText(temporary, errno)}));
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot replace the recovery journal %1"),
                          {SystemErrorText(file, errno)}));
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The descriptor follows the file through the rename, so later Appends go to `file` under its
  // new name.
  fd_ = owned.release();
  file_ = file;
}

void JournalWriter::Flush() {
  // dirty_ is cleared only after a successful sync, so a Flush that threw is tried again by the
  // next one.
  if (fd_ < 0 || !dirty_) return;
  if (::fdatasync(fd_) != 0) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write the recovery journal %1"),
                        {SystemErrorText(file_, errno)}));
  }
  dirty_ = false;
}

// projectDir_ is kept, so the next Append starts a fresh journal for the same project.
void JournalWriter::Discard() {
  if (fd_ < 0) return;
  ::unlink(file_.c_str());
  close();
}

std::vector<FoundJournal> FindJournals(const std::string& projectDir,
                                       const std::filesystem::path& folder) {
  std::vector<FoundJournal> found;
  const std::string base = baseNameOf(projectDir);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return found;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    // The names are only a first filter; the header read below decides whether the journal belongs
    // to this project.
    if (name.starts_with(base) && name.ends_with(kExtension)) names.emplace_back(name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    const std::filesystem::path path = folder / name;
    // O_NOFOLLOW skips symbolic links. The descriptor, and with it the shared lock taken below, is
    // given up at the end of each round, so a journal found here is not held for the caller.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) continue;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A living window holds its journal locked.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) continue;
    char head[8];
    if (::read(fd.get(), head, 8) != 8) continue;
    std::uint32_t length = 0;
    std::memcpy(&length, head, 4);
    // Bounds the memory taken on the word of a file not yet known to be a journal. The CRC is not
    // checked here; ReadJournal does that.
    if (length > 65536) continue;
    std::string payload(length, '\0');
    if (::read(fd.get(), payload.data(), length) != ssize_t(length)) continue;
    if (projectOfHeader(payload) != projectDir) continue;
    found.push_back({path, std::int64_t(st.st_mtim.tv_sec)});
  }
  // Newest first, by modification time in whole seconds.
  std::sort(found.begin(), found.end(), [](const FoundJournal& a, const FoundJournal& b) {
    return a.modifiedSeconds > b.modifiedSeconds;
  });
  return found;
}

// Throws when the first frame is damaged or no header, since nothing then tells whose journal it
// is. Damage further on only sets `damaged`, and the entries before it are returned.
JournalContents ReadJournal(const std::filesystem::path& file) {
  const std::string bytes = ReadFileBytes(file);
  JournalContents contents;
  const std::vector<std::string_view> frames = framesOf(bytes, contents.damaged);
  const std::optional<std::string> dir =
      frames.empty() ? std::nullopt : projectOfHeader(frames.front());
  if (!dir) {
    throw Error(
        Message(QT_TRANSLATE_NOOP("waybook", "'%1' is no recovery journal"), {file.native()}));
  }
  contents.projectDir = *dir;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    std::optional<JournalEntry> entry = parseEntry(frames[i]);
    if (!entry) {
      // Reading stops here even if later frames are intact, so the entries returned are an
      // unbroken run from the start, with no gap between them.
      contents.damaged = true;
      break;
    }
    contents.entries.push_back(std::move(*entry));
  }
  return contents;
}

}  // namespace waybook
