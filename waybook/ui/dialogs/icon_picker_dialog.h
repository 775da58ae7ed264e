#pragma once
// Picks one of a project's icons, or none: the pictures with their file
// names, narrowed to the names holding the text typed above them.

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>

#include "database/project/project_icons.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace waybook {

class IconPickerDialog : public QDialog {
  Q_OBJECT

 public:
  // `current` (table text) is the icon chosen at first when it is listed.
  IconPickerDialog(const IconImageList& icons, std::string_view current, QWidget* parent = nullptr);

  // The chosen icon's name in table text, or none for "No icon".
  std::optional<std::string> ChosenIcon() const;

 protected:
  // The arrow and page keys in the filter move in the list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyFilter(const QString& text);
  void updateOk();

  const IconImageList& icons_;
  QLineEdit* filter_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace waybook
