#pragma once
// The icon names met during an export pass: kept in alphabetical order
// without regard to letter case, each name once, in the form met first.

#include <string>
#include <string_view>
#include <vector>

namespace waybook {

class TUsedIcons {
 public:
  // Adds the name unless it is there already in some letter case.
  void Add(std::string_view name);
  void Clear() { names_.clear(); }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

}  // namespace waybook
