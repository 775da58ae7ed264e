#pragma once
// Asks for the two scales of marks: "scale1" and "scale2", whole numbers; a
// field left empty keeps each mark's own value.

#include <QDialog>

#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;

namespace waybook {

class ScalesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ScalesDialog(QWidget* parent = nullptr);

  // The values typed; none for an empty field.
  std::optional<std::int64_t> Scale1() const;
  std::optional<std::int64_t> Scale2() const;

 private:
  void updateOk();

  QLineEdit* scale1_ = nullptr;
  QLineEdit* scale2_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace waybook
