/*
 * Searches the stored rows for a folded text in slices. The constructor prepares the needle and
 * its skip table and fixes the end row; each Continue scans the next slice from next_ and appends
 * to matches_, splitting large slices over two threads. scan reads the table and writes only to
 * the list it is given, which lets two run at once.
 */
#include "database/project/mark_search.h"

#include <array>
#include <thread>

#include "database/table/name_collation.h"

namespace waybook {
namespace {

void foldInto(std::string& out, std::string_view text) {
  const auto& fold = NameFoldTable();
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char>(fold[static_cast<unsigned char>(text[i])]);
  }
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string out;
  foldInto(out, text);
  return out;
}

MarkSearch::MarkSearch(const DataTable& marks, std::string_view text)
    : marks_(marks),
      needle_(FoldForSearch(text)),
      nameField_(marks.Field("name")),
      descrField_(marks.Field("descr")),
      end_(marks.Packet().rows.size()) {
  const std::size_t n = needle_.size();
  // For the folded text "abcab" the skips are a 1, b 3, c 2 and 5 for other bytes. The last byte
  // is left out of the loop, so no skip is 0 and matches always moves on.
  shift_.fill(n == 0 ? 1 : n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    shift_[static_cast<unsigned char>(needle_[i])] = n - 1 - i;
  }
}

// Compares folded bytes in place, no copy of the value made: the last byte
// of the text first, moving on by as much as that byte allows
// (Boyer-Moore-Horspool over the folded bytes).
bool MarkSearch::matches(std::string_view value) const {
  const std::size_t n = needle_.size();
  // An empty text matches any value; the check also keeps the subtraction below from wrapping.
  if (value.size() < n || n == 0) return n == 0;
  const auto& fold = NameFoldTable();
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
  const unsigned char lastByte = needle[n - 1];
  const std::size_t last = value.size() - n;
  for (std::size_t i = 0; i <= last;) {
    const unsigned char c = fold[bytes[i + n - 1]];
    if (c == lastByte) {
      std::size_t k = 0;
      while (k + 1 < n && fold[bytes[i + k]] == needle[k]) ++k;
      if (k + 1 == n) return true;
    }
    i += shift_[c];
  }
  return false;
}

void MarkSearch::scan(std::size_t from, std::size_t to,
                      std::vector<DataTable::Bookmark>& found) const {
  const PacketRows& stored = marks_.Packet().rows;
  for (std::size_t i = from; i < to; ++i) {
    const PacketRow& row = stored[i];
    if ((row.status & kRowNotCurrent) != 0) continue;
    const Record& record = row.record;
    if ((!record.IsNull(nameField_) && matches(record.Raw(nameField_))) ||
        (!record.IsNull(descrField_) && matches(record.Raw(descrField_)))) {
      found.push_back(DataTable::Bookmark(i + 1));
    }
  }
}

bool MarkSearch::Continue(std::size_t rows) {
  // The last slice is cut at end_, so rows added later are not looked at.
  const std::size_t stop = std::min(end_, next_ + rows);
  constexpr std::size_t kWorthAThread = 8192;
  if (stop - next_ >= kWorthAThread && std::thread::hardware_concurrency() > 1) {
    // The second half on another thread; the table is only read meanwhile.
    const std::size_t middle = next_ + (stop - next_) / 2;
    std::vector<DataTable::Bookmark> second;
    {
      std::jthread other([&] { scan(middle, stop, second); });
      scan(next_, middle, matches_);
    }
    // The thread was joined at the end of the block, so `second` is complete; appending it after
    // the first half keeps storage order.
    matches_.insert(matches_.end(), second.begin(), second.end());
  } else {
    scan(next_, stop, matches_);
  }
  next_ = stop;
  return Done();
}

}  // namespace waybook
