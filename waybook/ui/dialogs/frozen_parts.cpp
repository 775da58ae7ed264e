/*
 * Lays a still picture of a widget over it and silences the given readers and tables for as long
 * as the object lives. The destructor undoes the constructor's steps in reverse order.
 */
#include "ui/dialogs/frozen_parts.h"

#include <QLabel>
#include <QWidget>

#include "database/table/data_table.h"

namespace waybook {

FrozenParts::FrozenParts(QWidget& central, std::vector<QWidget*> readers,
                         std::vector<DataTable*> tables, bool& frozen)
    : readers_(std::move(readers)), tables_(std::move(tables)), frozen_(frozen) {
  picture_ = new QLabel(&central);
  picture_->setObjectName(QStringLiteral("FrozenParts"));
  // Taken while the readers and tables still work as usual, so it holds their last normal drawing.
  picture_->setPixmap(central.grab());
  picture_->setAutoFillBackground(true);
  picture_->setGeometry(central.rect());
  picture_->raise();
  picture_->show();
  for (QWidget* reader : readers_) reader->setUpdatesEnabled(false);
  for (DataTable* table : tables_) table->DisableControls();
  frozen_ = true;
}

FrozenParts::~FrozenParts() {
  frozen_ = false;
  // The tables come back while the picture still covers the readers.
  for (DataTable* table : tables_) table->EnableControls();
  for (QWidget* reader : readers_) reader->setUpdatesEnabled(true);
  delete picture_;
}

}  // namespace waybook
