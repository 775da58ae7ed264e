/*
 * Builds a form of two integer fields and keeps OK in step with what they hold. Each change of
 * text runs updateOk, which looks at both fields together. The accessors read the text anew at
 * each call, so the caller asks them once the dialog was accepted.
 */
#include "ui/dialogs/scales_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace waybook {
namespace {

// Both scale fields hold four-byte integers.
QLineEdit* scaleEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setPlaceholderText(QCoreApplication::translate("waybook::ScalesDialog", "as it is"));
  edit->setValidator(new QIntValidator(std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max(), edit));
  return edit;
}

// An empty text fails the conversion and gives none, while a typed "0" gives the value 0, so the
// two stay distinct.
std::optional<std::int64_t> valueOf(const QLineEdit& edit) {
  bool ok = false;
  const qlonglong value = edit.text().trimmed().toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

}  // namespace

ScalesDialog::ScalesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScalesDialog"));
  setWindowTitle(tr("Set scales"));
  scale1_ = scaleEdit("scale1", this);
  scale2_ = scaleEdit("scale2", this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QLineEdit* edit : {scale1_, scale2_}) {
    connect(edit, &QLineEdit::textChanged, this, &ScalesDialog::updateOk);
  }
  auto* layout = new QFormLayout(this);
  layout->addRow(QStringLiteral("scale1"), scale1_);
  layout->addRow(QStringLiteral("scale2"), scale2_);
  layout->addRow(buttons);
  scale1_->setFocus();
  // No text has changed yet, so this call is what turns OK off at the start.
  updateOk();
}

std::optional<std::int64_t> ScalesDialog::Scale1() const { return valueOf(*scale1_); }
std::optional<std::int64_t> ScalesDialog::Scale2() const { return valueOf(*scale2_); }

// OK takes whole numbers or empty fields, and at least one number.
void ScalesDialog::updateOk() {
  // "12" with an empty second field turns OK on; two empty fields, or "12" beside a lone "-", turn
  // it off.
  bool any = false;
  bool valid = true;
  for (const QLineEdit* edit : {scale1_, scale2_}) {
    // The validator does not accept an empty text, so an empty field has to be skipped before it
    // is asked.
    if (edit->text().trimmed().isEmpty()) continue;
    any = true;
    valid = valid && edit->hasAcceptableInput();
  }
  ok_->setEnabled(any && valid);
}

}  // namespace waybook
