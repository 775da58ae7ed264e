/*
 * Builds the program's window by hand and ties its two buttons and the command-line switches to
 * the same two commands: building the TYP text and reindexing the icons. A build reads the icon
 * size and palette option from the controls, so a switch works by setting a control first. The two
 * routes differ in how they finish. A click turns a standard exception into an error box, while a
 * switch lets it pass to the caller and signals success by throwing THalt.
 */
#include "UnMainTYP.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "icon_index.h"
#include "typ_text.h"

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), FButtons(new QButtonGroup(this)) {
  FButtons->setExclusive(true);
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    item->setObjectName(QStringLiteral("rg_Icons_item%1").arg(i));
    FButtons->addButton(item, i);
    FItems.push_back(item);
  }
  // As in a Windows radio group, Tab reaches only the checked item; the arrow
  // keys move between the items.
  connect(FButtons, &QButtonGroup::idToggled, this, [this](int, bool) {
    // A change toggles both the item switched off and the one switched on, so the policies are
    // recomputed for the whole group each time. While nothing is checked, checkedId() is -1 and
    // Tab can reach any item.
    for (QRadioButton* item : FItems) {
      item->setFocusPolicy(item->isChecked() || FButtons->checkedId() < 0 ? Qt::StrongFocus
                                                                          : Qt::ClickFocus);
    }
  });
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  if (FItems.empty()) return;
  const QRect area = contentsRect();
  const int count = static_cast<int>(FItems.size());
  for (int i = 0; i < count; ++i) {
    // Both edges use the same formula, so one item's bottom is the next one's top and rounding
    // leaves no gap: a height of 31 with two items gives rows of 15 and 16.
    const int top = area.top() + area.height() * i / count;
    const int bottom = area.top() + area.height() * (i + 1) / count;
    FItems[static_cast<size_t>(i)]->setGeometry(area.left() + 6, top, area.width() - 8,
                                                bottom - top);
  }
}

int TRadioGroup::ItemIndex() const { return FButtons->checkedId(); }

// Item() looks the index up with at(), so an index outside the group throws std::out_of_range, a
// negative one included.
void TRadioGroup::SetItemIndex(int index) { Item(index)->setChecked(true); }

TfrmMainTYP::TfrmMainTYP(const std::string& exeDir, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMainTYP"));
  setWindowTitle(QStringLiteral("glyphsmith"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);

  btnCreate =
      new QPushButton(QCoreApplication::translate("TfrmMainTYP", "Create TYP waybook.txt"), this);
  btnCreate->setObjectName(QStringLiteral("btnCreate"));

  rg_Icons = new TRadioGroup(QCoreApplication::translate("TfrmMainTYP", " Icon Size"),
                             {QStringLiteral("16x16"), QStringLiteral("20x20")}, this);
  rg_Icons->setObjectName(QStringLiteral("rg_Icons"));
  rg_Icons->SetItemIndex(1);

  btnCreateIndex =
      new QPushButton(QCoreApplication::translate("TfrmMainTYP", "Reindex MarkIcons"), this);
  btnCreateIndex->setObjectName(QStringLiteral("btnCreateIndex"));

  cbGarminColors =
      new QCheckBox(QCoreApplication::translate("TfrmMainTYP", "Garmin Palette"), this);
  cbGarminColors->setObjectName(QStringLiteral("cbGarminColors"));
  cbGarminColors->setChecked(false);

  // The English captions fit the classic geometry: a left column 100 wide
  // (the check box may take 10 more) and buttons 148 wide. A longer caption
  // (a font that stands in for "MS Sans Serif", a translation) widens its
  // column, and the window with it.
  const int checkWidth = cbGarminColors->sizeHint().width();
  const int left = std::max({100, checkWidth - 10, rg_Icons->minimumSizeHint().width()});
  // With short captions left is 100, buttonsX is 123 and the window is 302 wide. As left is at
  // least 100, the upper bound of the check box's clamp is at least 110, so it can't fall below
  // the lower bound of 97.
  const int buttonsX = 9 + left + 14;
  const int buttonWidth =
      std::max({148, btnCreate->sizeHint().width(), btnCreateIndex->sizeHint().width()});
  setFixedSize(buttonsX + buttonWidth + 31, 125);
  btnCreate->setGeometry(buttonsX, 9, buttonWidth, 25);
  rg_Icons->setGeometry(9, 6, left, 46);
  btnCreateIndex->setGeometry(buttonsX, 45, buttonWidth, 25);
  // 97 wide at least; never into the buttons' column.
  cbGarminColors->setGeometry(9, 54, std::clamp(checkWidth, 97, buttonsX - 9 - 4), 17);

  // Tab order: btnCreate, rg_Icons, btnCreateIndex, cbGarminColors.
  QWidget::setTabOrder(btnCreate, rg_Icons->Item(0));
  QWidget::setTabOrder(rg_Icons->Item(0), rg_Icons->Item(1));
  QWidget::setTabOrder(rg_Icons->Item(1), btnCreateIndex);
  QWidget::setTabOrder(btnCreateIndex, cbGarminColors);

  connect(btnCreate, &QPushButton::clicked, this,
          [this] { RunFromWindow(&TfrmMainTYP::btnCreateClick); });
  connect(btnCreateIndex, &QPushButton::clicked, this,
          [this] { RunFromWindow(&TfrmMainTYP::btnCreateIndexClick); });

  // Centring relies on the fixed size set above. Without a screen the window keeps its default
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->availableGeometry();
    move(desktop.center() - rect().center());
  }
  FormCreate(exeDir);
}

void TfrmMainTYP::FormCreate(const std::string& exeDir) {
  FExeDir = exeDir.empty() ? QCoreApplication::applicationDirPath().toStdString() : exeDir;
  // The emptiness test comes first because back() needs a character to look at.
  if (FExeDir.empty() || FExeDir.back() != '/') FExeDir += '/';
  FTypLines.clear();
  FDrawOrderText.clear();
  FColorList.Clear();
}

void TfrmMainTYP::btnCreateClick() {
  // The program-wide flag has to be set before the build, since the three-argument ColorString
  // reads it. If BuildTypText throws, FTypLines keeps its earlier text and nothing is saved.
  glyphsmith::UseGarminPalette = cbGarminColors->isChecked();
  FTypLines = glyphsmith::BuildTypText(FExeDir, rg_Icons->ItemIndex(), glyphsmith::UseGarminPalette,
                                       FColorList, FDrawOrderText);
  glyphsmith::SaveTypText(FExeDir, FTypLines);
}

void TfrmMainTYP::btnCreateIndexClick() { glyphsmith::ReindexIcons(FExeDir); }

void TfrmMainTYP::CreateTypAndHalt(int itemIndex) {
  // The radio group carries the size into btnCreateClick. THalt is reached only if that call
  // returns; otherwise its own exception goes up instead.
  rg_Icons->SetItemIndex(itemIndex);
  btnCreateClick();
  throw THalt{0};
}

void TfrmMainTYP::ReindexAndHalt() {
  btnCreateIndexClick();
  throw THalt{0};
}

void TfrmMainTYP::RunFromWindow(void (TfrmMainTYP::*command)()) {
  // An exception must not travel back through Qt's signal delivery, so it stops here.
  try {
    (this->*command)();
  } catch (const std::exception& error) {
    // Application-modal like the toolkit's error box, but not blocking the
    // caller: the window stays usable once it is closed.
    auto* box = new QMessageBox(QMessageBox::Critical, QApplication::applicationName(),
                                QString::fromStdString(error.what()), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("errorBox"));
    // show() returns at once, so the box has to outlive this function; it lives on the heap and
    // deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
  }
}

std::optional<int> HandleSwitches(TfrmMainTYP& form, const std::vector<std::string>& args) {
  try {
    // Order matters: "-garmincolor -16x16" builds with the palette, while "-16x16 -garmincolor"
    // halts before the option is seen. Unknown arguments are passed over.
    for (const std::string& arg : args) {
      if (arg == "-16x16") {
        form.CreateTypAndHalt(0);
      } else if (arg == "-20x20") {
        form.CreateTypAndHalt(1);
      } else if (arg == "-reindex") {
        form.ReindexAndHalt();
      } else if (arg == "-garmincolor") {
        form.cbGarminColors->setChecked(true);
      }
    }
  } catch (const THalt& halt) {
    // Only THalt is caught here; an error from a command leaves the function as an exception.
    return halt.exitCode;
  }
  return std::nullopt;
}
