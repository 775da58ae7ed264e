#pragma once
// The window of glyphsmith: two buttons, the icon size and the
// palette option. It only wires its controls to glyphsmith_core.

#include <QGroupBox>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "color_reduction.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

// A radio group: a titled box of exclusive radio items with an item index.
class TRadioGroup : public QGroupBox {
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return FItems.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(FItems.size()); }

 protected:
  // Spreads the items evenly over the box's contents.
  void resizeEvent(QResizeEvent* event) override;

 private:
  QButtonGroup* FButtons;
  std::vector<QRadioButton*> FItems;
};

// Thrown by CreateTypAndHalt and ReindexAndHalt after their command: the
// process ends with this exit code.
struct THalt {
  int exitCode;
};

class TfrmMainTYP : public QWidget {
 public:
  // exeDir empty: the executable's directory (FormCreate).
  explicit TfrmMainTYP(const std::string& exeDir = {}, QWidget* parent = nullptr);

  // The commands; they throw glyphsmith::TGlyphError with the user's message.
  void btnCreateClick();
  void btnCreateIndexClick();
  // Run a command and end the process: throw THalt{0} when it succeeded.
  [[noreturn]] void CreateTypAndHalt(int itemIndex);
  [[noreturn]] void ReindexAndHalt();

  const std::string& ExeDir() const { return FExeDir; }
  const std::vector<std::string>& TypLines() const { return FTypLines; }

  QPushButton* btnCreate;
  TRadioGroup* rg_Icons;
  QPushButton* btnCreateIndex;
  QCheckBox* cbGarminColors;

 private:
  void FormCreate(const std::string& exeDir);
  // A command started from the window: an error goes to an error box.
  void RunFromWindow(void (TfrmMainTYP::*command)());

  std::string FExeDir;                 // ends with "/"
  std::vector<std::string> FTypLines;  // the TYP text of the last build
  std::string FDrawOrderText;
  glyphsmith::TColorList FColorList;
};

// The second start-up step: walks the parameters in order. Returns the exit
// code when a size switch or "-reindex" acted (errors propagate as
// exceptions), nullopt when the window is to be shown.
std::optional<int> HandleSwitches(TfrmMainTYP& form, const std::vector<std::string>& args);
