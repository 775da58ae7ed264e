#pragma once
// While work runs aside on the tables: the window's central part shows a
// picture of itself over the parts that read the tables, which draw
// nothing, and the tables tell their views nothing until the work is done.

#include <vector>

class QLabel;
class QWidget;

namespace waybook {

class DataTable;

class FrozenParts {
 public:
  // `frozen` is true for this object's lifetime.
  FrozenParts(QWidget& central, std::vector<QWidget*> readers, std::vector<DataTable*> tables,
              bool& frozen);
  ~FrozenParts();
  FrozenParts(const FrozenParts&) = delete;
  FrozenParts& operator=(const FrozenParts&) = delete;

 private:
  QLabel* picture_;
  std::vector<QWidget*> readers_;
  std::vector<DataTable*> tables_;
  bool& frozen_;
};

}  // namespace waybook
