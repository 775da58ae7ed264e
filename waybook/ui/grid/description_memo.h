#pragma once
// The memo under the marks grid: the whole text of one field of the current
// record, edited in place. Typing puts the table in edit state and keeps the
// edit buffer up to date, so whatever posts the record (a cursor move, a
// save) takes the text along.

#include <QPlainTextEdit>

#include <functional>
#include <string>

#include "database/table/data_table.h"

namespace waybook {

class DescriptionMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  using ErrorSink = std::function<void(const QString& message)>;

  DescriptionMemo(DataTable& table, std::string field, QWidget* parent = nullptr);
  void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }

 private:
  void reload();
  void onUserEdit();

  DataTable& table_;
  std::string field_;
  bool loading_ = false;
  bool writing_ = false;
  ErrorSink errorSink_;
  ListenerHandle listener_;
};

// The memo shows line breaks as "\n"; the tables hold them as CR LF (a lone
// CR or LF is shown as a break too). Text that is not edited is never
// written back, so its bytes stay as they are.
QString MemoTextFromField(const QString& stored);
QString FieldTextFromMemo(const QString& shown);

}  // namespace waybook
