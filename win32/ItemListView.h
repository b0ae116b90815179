#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ListOrder.h"
#include "app/RowSelection.h"
#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem::win32 {

// The report list over the program's item table: a virtual list-view, so the
// control stores nothing per row and a million rows cost only a count. The
// selection is the program's row bitmap too: the list-view keeps a selection
// as a list of runs and takes one call a row to be given one, so half a
// million scattered rows took over a minute to select under Wine.
class ItemListView {
public:
    // `tipOf`: the tool tip of a row (UTF-8); its name when not given.
    // `selectionChanged`: the user changed the selection.
    ItemListView(HWND parent, int id, RECT geometry, const ItemTable& table, HFONT font, int dpi,
                 std::function<std::string(std::size_t)> tipOf = {},
                 std::function<void()> selectionChanged = {});
    ~ItemListView();
    ItemListView(const ItemListView&) = delete;
    ItemListView& operator=(const ItemListView&) = delete;

    HWND handle() const { return list_; }
    std::size_t shownRows() const { return shownRows_; }

    // Shows the rows in this order and these columns, both owned elsewhere and
    // outliving the list; `titleOf` and `widthOf` (96-DPI pixels) give the
    // columns' titles and widths; `resized` hears of the widths the user gives
    // them. Without them, the table's order and the six columns as drawn.
    // The columns are made by the first makeColumns, once the widths are
    // known: each making costs a start on Wine several milliseconds.
    void showList(const ListColumns& columns, const ListOrder& order,
                  std::function<std::string(int)> titleOf, std::function<int(int)> widthOf,
                  std::function<void(int column, int width)> resized);
    // Makes the columns again, with the titles and widths they have now.
    void makeColumns();
    // The columns or the order changed: these table rows are the selection.
    void listChanged(std::span<const std::size_t> selectedRows);
    // The list's place in its parent.
    void place(RECT geometry);

    void rowsAppended(std::size_t first, std::size_t count);
    // Redraws what is on screen of table rows [first, last].
    void marksChanged(std::size_t first, std::size_t last);
    // `width` in 96-DPI pixels.
    void setColumnWidth(int column, int width);
    // The window moved to a monitor of another DPI: place, font, columns and
    // header pictures for it.
    void setDpi(int dpi, HFONT font, RECT geometry);
    // The selected table rows, ascending.
    LargeVector<std::size_t> selectedRows() const {
        return order_->tableRows(selection_, shownRows_);
    }
    std::size_t selectedCount() const { return selection_.count(); }
    // Replaces the selection with these table rows; the first shown becomes
    // current and is shown.
    void selectRows(std::span<const std::size_t> rows);
    // The table row a row of the list shows.
    std::size_t tableRow(int row) const { return order_->tableRow(static_cast<std::size_t>(row)); }
    void selectAll();
    // The table row of the current row, if any.
    std::optional<std::size_t> currentTableRow() const;
    // Where a WM_CONTEXTMENU at `where` (screen; -1 from the keyboard) opens
    // the list's menu: at the mouse, or under the current row.
    POINT menuPlace(LPARAM where) const;
    // True for a WM_CONTEXTMENU from the mouse over the header.
    bool onHeader(LPARAM where) const;
    // Whether the selection shows while the list lacks the focus.
    void showSelectionAlways(bool shown);

    // A notification from the list; true when it was answered.
    bool onNotify(const NMHDR& header, LRESULT& result);

private:
    static LRESULT CALLBACK listProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    LRESULT takeInput(UINT message, WPARAM wParam, LPARAM lParam);
    // A column's header changed width: the user's width is told.
    void headerChanged(const NMHEADERW& change);
    int focusedRow() const;
    void selectionChangedBy(RowSelection::Change how, std::size_t first, std::size_t last);
    void redrawShownRows();
    void showSortArrow();
    // Makes these rows of the list the selection, the first current and shown.
    void selectShownRows(std::span<const std::size_t> rows);

    HWND list_;
    RowSelection selection_;
    std::function<void()> selectionChanged_;
    bool rowsUnpainted_ = false;  // for the event log's "rows painted"
    bool selectionShownAlways_ = false;
    const ItemTable& table_;
    std::size_t shownRows_ = 0;
    HIMAGELIST headerPictures_ = nullptr;
    int dpi_;
    std::vector<int> columnWidths_;  // as set, in 96-DPI pixels
    std::function<std::string(std::size_t)> tipOf_;
    ListColumns ownColumns_;
    ListOrder ownOrder_;
    const ListColumns* columns_ = &ownColumns_;
    bool columnsMade_ = false;
    const ListOrder* order_ = &ownOrder_;
    std::function<std::string(int)> titleOf_;
    std::function<int(int)> widthOf_;
    std::function<void(int, int)> resized_;
    ListColumns shownColumns_;
};

}  // namespace bestitem::win32
