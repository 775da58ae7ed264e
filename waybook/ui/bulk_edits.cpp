/*
 * Holds references to the window's parts without owning them, so they must outlive it; as a child
 * of the window it is deleted with it.
 */
#include "ui/bulk_edits.h"

#include <QMenu>

namespace waybook {

BulkEdits::BulkEdits(QWidget& window, MarksProject& project, DataGrid& cats, DataGrid& marks,
                     EditHistory& history, EditorDialogs& dialogs)
    : QObject(&window),
      window_(window),
      project_(project),
      cats_(cats),
      marks_(marks),
      history_(history),
      dialogs_(dialogs) {}

void BulkEdits::AddTo(QMenu& editMenu, QMenu& marksPopup) {
  (void)editMenu;
  (void)marksPopup;
}

}  // namespace waybook
