/*
 * Keeps a plain text editor and one field of the table's current record in step. Table events run
 * reload, which fills the editor; typing runs onUserEdit, which writes the text into the table's
 * edit buffer. loading_ and writing_ each mute one direction while the other works, so a change
 * does not echo back.
 */
#include "ui/grid/description_memo.h"

#include <exception>

#include "ui/grid/table_text.h"

namespace waybook {

QString MemoTextFromField(const QString& stored) {
  QString shown = stored;
  // The pairs go first: with lone CRs replaced before them, "a\r\nb" would become "a\n\nb", one
  // break too many.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

QString FieldTextFromMemo(const QString& shown) {
  QString stored = shown;
  stored.replace(QChar('\n'), QStringLiteral("\r\n"));
  return stored;
}

DescriptionMemo::DescriptionMemo(DataTable& table, std::string field, QWidget* parent)
    : QPlainTextEdit(parent), table_(table), field_(std::move(field)) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listener_ = table_.Subscribe([this](TableEvent) {
    if (!writing_) reload();
  });
  connect(this, &QPlainTextEdit::textChanged, this, &DescriptionMemo::onUserEdit);
  reload();
}

void DescriptionMemo::reload() {
  loading_ = true;
  const long field = table_.Active() ? table_.FindField(field_) : -1;
  const bool hasRecord = field >= 0 && (!table_.IsEmpty() || table_.State() == TableState::Insert);
  setReadOnly(!hasRecord);
  const QString text =
      hasRecord ? MemoTextFromField(FromTableText(table_.AsString(std::size_t(field)))) : QString();
  // Equal text is left alone, since setPlainText would reset the caret and the undo history.
  if (text != toPlainText()) setPlainText(text);
  loading_ = false;
}

void DescriptionMemo::onUserEdit() {
  if (loading_) return;
  const long field = table_.Active() ? table_.FindField(field_) : -1;
  if (field < 0) return;
  writing_ = true;
  try {
    table_.Edit();
    table_.SetAsString(std::size_t(field), ToTableText(FieldTextFromMemo(toPlainText())));
  } catch (const std::exception& e) {
    writing_ = false;
    if (errorSink_) errorSink_(FromMessageText(e.what()));
    reload();
    return;
  }
  writing_ = false;
}

}  // namespace waybook
