#pragma once
// Finding marks of every category whose name or description contains a
// text, without regard to letter case (Latin and Cyrillic, as the name
// collation folds them; "ё" is found as "е"). The search looks at the stored
// rows a slice at a time, so that a window can go on between slices and
// drop a search that a newer text replaced.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "database/table/data_table.h"

namespace waybook {

// The Windows-1251 text folded as the search compares it.
std::string FoldForSearch(std::string_view text);

class MarkSearch {
 public:
  // `text` in Windows-1251; the table must not change while the search runs
  // (Stale() tells when it did).
  MarkSearch(const DataTable& marks, std::string_view text);

  // Looks at up to `rows` more stored rows (on two threads when there are
  // many); true once every row was seen.
  bool Continue(std::size_t rows);
  bool Done() const { return next_ >= end_; }
  // Rows were added to the table since the search began.
  bool Stale() const { return marks_.Packet().rows.size() != end_; }
  // The current records found so far, in storage order.
  const std::vector<DataTable::Bookmark>& Matches() const { return matches_; }

 private:
  bool matches(std::string_view value) const;
  void scan(std::size_t from, std::size_t to, std::vector<DataTable::Bookmark>& found) const;

  const DataTable& marks_;
  std::string needle_;
  std::size_t nameField_;
  std::size_t descrField_;
  std::size_t next_ = 0;
  std::size_t end_;
  // How far a folded byte at the text's last place lets the search move on.
  std::array<std::size_t, 256> shift_{};
  std::vector<DataTable::Bookmark> matches_;
};

}  // namespace waybook
