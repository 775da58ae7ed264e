/*
 * Works out the order of the current rows by giving each row a home, the position of its first
 * version, and sorting by it. Without modifications storage order already is that order.
 */
#include "database/datapacket/datapacket.h"

#include <algorithm>

namespace waybook {

std::vector<std::uint32_t> MergedRowOrder(const Datapacket& packet) {
  const auto n = static_cast<std::uint32_t>(packet.rows.size());
  std::vector<std::uint32_t> home(n);
  for (std::uint32_t i = 0; i < n; ++i) home[i] = i;
  bool moved = false;
  for (const auto& change : packet.changeLog) {
    if (change.action == kChangeModify && change.row >= 1 && change.row <= n &&
        change.previous >= 1 && change.previous <= n && change.previous != change.row) {
      // Follows the log in order, so a chain resolves itself: if row 5 replaces row 1 and row 7
      // then replaces row 5, both get home 0.
      home[change.row - 1] = home[change.previous - 1];
      moved = true;
    }
  }
  std::vector<std::uint32_t> order;
  order.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if ((packet.rows[i].status & kRowNotCurrent) == 0) order.push_back(i);
  }
  if (moved) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return home[a] < home[b]; });
  }
  return order;
}

}  // namespace waybook
