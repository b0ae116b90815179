/*
 * A virtual report list-view over the item table: the control holds only a row count, and onNotify
 * answers every cell's text, selected state and tool tip from the table through the current
 * ListOrder and ListColumns. The selection lives in selection_, a RowSelection over list
 * positions. The control's callback mask makes it ask for the selected state, and two paths keep
 * the bitmap up to date: its change notifications and the subclass's own reading of clicks and
 * keys in takeInput. showList points the view at an order and columns owned by the caller,
 * makeColumns builds the header from them, and listChanged rebuilds the header only when the
 * columns differ from the copy last shown. Column widths are kept in 96-DPI pixels and scaled each
 * time they reach the control, so setDpi can apply them again at another DPI.
 */
#include "win32/ItemListView.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/EventLog.h"
#include "app/WindowLayout.h"
#include "formats/win32/WideText.h"
#include "win32/CommandKeys.h"
#include "win32/Dpi.h"
#include "win32/GbkText.h"
#include "win32/HeaderPictures.h"
#include "win32/Look.h"

namespace bestitem::win32 {
// The subclass carries `this`, so the object must stay at one address while the window lives;
// copying is deleted and the destructor removes the subclass.
ItemListView::ItemListView(HWND parent, int id, RECT geometry, const ItemTable& table, HFONT font,
                           int dpi, std::function<std::string(std::size_t)> tipOf,
                           std::function<void()> selectionChanged)
    : selectionChanged_(std::move(selectionChanged)),
      table_(table),
      dpi_(dpi),
      tipOf_(std::move(tipOf)) {
    // LVS_OWNERDATA makes the control a virtual list: it stores no items and asks for each visible
    // cell through LVN_GETDISPINFOW.
    list_ = ::CreateWindowExW(
        WS_EX_STATICEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA, geometry.left,
        geometry.top, geometry.right - geometry.left, geometry.bottom - geometry.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The list-view asks for each row's selected state and tells its changes.
    ListView_SetCallbackMask(list_, LVIS_SELECTED);
    ::SetWindowSubclass(list_, &ItemListView::listProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    // LVS_EX_INFOTIP makes the control send LVN_GETINFOTIPW, which onNotify answers.
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                 LVS_EX_FLATSB | LVS_EX_INFOTIP |
                                                 LVS_EX_SUBITEMIMAGES);
    ListView_SetTextColor(list_, colourOf(layout::kListText));
    // Text background and control background share one colour, so rows without a selection show no
    // band around their text.
    ListView_SetTextBkColor(list_, colourOf(layout::kListBackground));
    ListView_SetBkColor(list_, colourOf(layout::kListBackground));

    // Header pictures sit in the header's own image list, so the rows keep no
    // room for icons.
    headerPictures_ = createHeaderPictures(dpi_);
    Header_SetImageList(ListView_GetHeader(list_), headerPictures_);
}

// Titles and widths come from the caller's functions when given, else from the columns themselves.
// Setting columnsMade_ makes every later showList rebuild the header at once.
void ItemListView::makeColumns() {
    columnsMade_ = true;
    HWND header = ListView_GetHeader(list_);
    // Deleting column 0 repeatedly empties the header whatever its item count was.
    while (Header_GetItemCount(header) > 0) {
        ListView_DeleteColumn(list_, 0);
    }
    const int count = columns_->count();
    columnWidths_.assign(static_cast<std::size_t>(count), 0);
    for (int index = 0; index < count; ++index) {
        std::wstring title = widen(titleOf_ ? titleOf_(index) : columns_->title(index, nullptr));
        const int width = widthOf_ ? widthOf_(index) : columns_->defaultWidth(index);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        const ColumnAlignment alignment = columns_->alignment(index);
        column.fmt = alignment == ColumnAlignment::Centre  ? LVCFMT_CENTER
                     : alignment == ColumnAlignment::Right ? LVCFMT_RIGHT
                                                           : LVCFMT_LEFT;
        // The control gets device pixels while columnWidths_ keeps the 96-DPI value; headerChanged
        // compares the two to tell a user's drag from the program's own sizing.
        column.cx = scaled(width, dpi_);
        columnWidths_[static_cast<std::size_t>(index)] = width;
        column.pszText = title.data();
        column.iSubItem = index;
        ListView_InsertColumn(list_, index, &column);
        // A negative picture index means the column has no header image.
        const int picture = columns_->headerPicture(index);
        if (picture < 0) {
            continue;
        }
        // The current format is read first, so the alignment set by InsertColumn survives when
        // HDF_IMAGE is added.
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, index, &item);
        item.mask = HDI_FORMAT | HDI_IMAGE;
        item.fmt |= HDF_IMAGE;
        item.iImage = picture;
        Header_SetItem(header, index, &item);
    }
    // Freshly inserted header items carry no sort flags.
    showSortArrow();
}

void ItemListView::showSortArrow() {
    HWND header = ListView_GetHeader(list_);
    // Both sort flags are cleared on every item, so only the columns sortArrow names for the
    // current order keep an arrow.
    for (int index = 0; index < Header_GetItemCount(header); ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, index, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        const SortArrow arrow = sortArrow(*order_, *columns_, index);
        item.fmt |= arrow == SortArrow::Up     ? HDF_SORTUP
                    : arrow == SortArrow::Down ? HDF_SORTDOWN
                                               : 0;
        Header_SetItem(header, index, &item);
    }
}

// Only pointers are kept, so the columns and order must outlive the view. The copy in
// shownColumns_ lets listChanged detect that the columns changed.
void ItemListView::showList(const ListColumns& columns, const ListOrder& order,
                            std::function<std::string(int)> titleOf,
                            std::function<int(int)> widthOf,
                            std::function<void(int, int)> resized) {
    columns_ = &columns;
    order_ = &order;
    titleOf_ = std::move(titleOf);
    widthOf_ = std::move(widthOf);
    resized_ = std::move(resized);
    shownColumns_ = columns;
    if (columnsMade_) {
        makeColumns();
    }
}

void ItemListView::listChanged(std::span<const std::size_t> selectedRows) {
    // An unchanged column set needs only its arrows refreshed, which avoids the cost of remaking
    // the header.
    if (*columns_ != shownColumns_) {
        shownColumns_ = *columns_;
        makeColumns();
    } else {
        showSortArrow();
    }
    // The table rows are mapped to list positions of the current order, within the shownRows_ rows
    // the control holds.
    selectShownRows(order_->viewRows(selectedRows, shownRows_));
    // With nothing selected, the list returns to its top.
    if (selection_.empty() && shownRows_ > 0) {
        ListView_EnsureVisible(list_, 0, FALSE);
    }
}

void ItemListView::headerChanged(const NMHEADERW& change) {
    // Ignores header changes that carry no width, and columns this view never made.
    if (change.pitem == nullptr || (change.pitem->mask & HDI_WIDTH) == 0 || change.iItem < 0 ||
        static_cast<std::size_t>(change.iItem) >= columnWidths_.size()) {
        return;
    }
    int& width = columnWidths_[static_cast<std::size_t>(change.iItem)];
    // A width equal to the scaled stored one came from the program itself and is not reported. A
    // real drag is converted back: at 144 DPI, a drag to 150 pixels stores MulDiv(150, 96, 144) =
    // 100.
    if (change.pitem->cxy != scaled(width, dpi_)) {
        width = ::MulDiv(change.pitem->cxy, 96, dpi_);
        if (resized_) {
            resized_(change.iItem, width);
        }
    }
}

void ItemListView::place(RECT geometry) {
    ::SetWindowPos(list_, nullptr, geometry.left, geometry.top, geometry.right - geometry.left,
                   geometry.bottom - geometry.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

ItemListView::~ItemListView() {
    ::RemoveWindowSubclass(list_, &ItemListView::listProcedure, 1);
    // The image list was created by this view and is destroyed with it.
    if (headerPictures_ != nullptr) {
        ::ImageList_Destroy(headerPictures_);
    }
}

void ItemListView::rowsAppended(std::size_t first, std::size_t count) {
    // Only a run that continues exactly at the current end is taken. With 10 rows shown, (10, 5)
    // makes 15, while (12, 5), (8, 5) or a count of 0 change nothing.
    if (count == 0 || first != shownRows_) {
        return;
    }
    shownRows_ += count;
    // Arms the one-off "rows painted" log line that WM_PAINT writes in listProcedure.
    rowsUnpainted_ = eventLogIsOn();
    // NOINVALIDATEALL and NOSCROLL keep the rows already on screen unrepainted and the scroll
    // position where it is.
    ListView_SetItemCountEx(list_, static_cast<int>(shownRows_),
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void ItemListView::marksChanged(std::size_t first, std::size_t last) {
    if (shownRows_ == 0 || first > last || first >= shownRows_) {
        return;
    }
    // Under a sort, table rows [first, last] map to scattered list positions, so the whole list is
    // taken and then clipped to the screen.
    if (order_->isSorted()) {
        // The rows are anywhere in the list.
        first = 0;
        last = shownRows_ - 1;
    }
    // Only the rows on screen are drawn; the others are asked for when shown.
    const auto top = static_cast<std::size_t>(std::max(0, ListView_GetTopIndex(list_)));
    // The +1 covers a partly visible row at the bottom. With top 100 and 30 rows per page, a range
    // [5, 500] redraws rows 100 to 131.
    const auto page = static_cast<std::size_t>(std::max(0, ListView_GetCountPerPage(list_))) + 1;
    const std::size_t from = std::max(first, top);
    const std::size_t to = std::min({last, shownRows_ - 1, top + page});
    if (from <= to) {
        ListView_RedrawItems(list_, static_cast<int>(from), static_cast<int>(to));
    }
}

void ItemListView::setColumnWidth(int column, int width) {
    // The width is stored before the control is resized, so the header notification it causes
    // matches and is not reported to resized_.
    if (column >= 0 && column < static_cast<int>(columnWidths_.size())) {
        columnWidths_[static_cast<std::size_t>(column)] = width;
    }
    ListView_SetColumnWidth(list_, column, scaled(width, dpi_));
}

void ItemListView::setDpi(int dpi, HFONT font, RECT geometry) {
    // dpi_ changes first, so the header notifications from the resizing below compare against the
    // new scale and are not taken for user drags.
    dpi_ = dpi;
    place(geometry);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (std::size_t column = 0; column < columnWidths_.size(); ++column) {
        ListView_SetColumnWidth(list_, static_cast<int>(column),
                                scaled(columnWidths_[column], dpi));
    }
    HIMAGELIST old = headerPictures_;
    // The new image list is attached before the old one is destroyed, so the header never holds a
    // destroyed list.
    headerPictures_ = createHeaderPictures(dpi);
    Header_SetImageList(ListView_GetHeader(list_), headerPictures_);
    if (old != nullptr) {
        ::ImageList_Destroy(old);
    }
}

void ItemListView::selectRows(std::span<const std::size_t> rows) {
    selectShownRows(order_->viewRows(rows, shownRows_));
}

void ItemListView::selectShownRows(std::span<const std::size_t> rows) {
    // Replaces the whole bitmap. No selected state is set in the control, which asks for it when
    // painting, and selectionChanged_ is not called for this change made by the program.
    selection_.assign(rows);
    if (!rows.empty()) {
        const int first = static_cast<int>(rows.front());
        ListView_SetItemState(list_, first, LVIS_FOCUSED, LVIS_FOCUSED);
        // The selection mark becomes the anchor that later Shift ranges in takeInput start from.
        ListView_SetSelectionMark(list_, first);
        ListView_EnsureVisible(list_, first, FALSE);
    }
    redrawShownRows();
}

void ItemListView::selectAll() {
    if (shownRows_ > 0) {
        // Goes through selectionChangedBy, so the selectionChanged_ callback fires.
        selectionChangedBy(RowSelection::Change::Select, 0, shownRows_ - 1);
    }
}

void ItemListView::redrawShownRows() {
    ::InvalidateRect(list_, nullptr, FALSE);
}

int ItemListView::focusedRow() const {
    return ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
}

std::optional<std::size_t> ItemListView::currentTableRow() const {
    const int focused = focusedRow();
    // A focused row of -1 means there is no current row.
    return focused >= 0 ? std::optional(tableRow(focused)) : std::nullopt;
}

POINT ItemListView::menuPlace(LPARAM where) const {
    // An lParam of -1 marks a context menu asked for from the keyboard.
    if (where != -1) {
        return POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    }
    RECT row{};
    const int focused = focusedRow();
    if (focused < 0 || !ListView_GetItemRect(list_, focused, &row, LVIR_LABEL)) {
        // With no focused row, a fixed client point is used instead.
        row = RECT{8, 24, 8, 24};
    }
    POINT at{row.left, row.bottom};
    ::ClientToScreen(list_, &at);
    return at;
}

bool ItemListView::onHeader(LPARAM where) const {
    RECT header{};
    ::GetWindowRect(ListView_GetHeader(list_), &header);
    // Keyboard requests (-1) never count as over the header.
    return where != -1 && ::PtInRect(&header, POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)});
}

void ItemListView::selectionChangedBy(RowSelection::Change how, std::size_t first,
                                      std::size_t last) {
    // A deselect running from row 0 to the end or beyond clears the whole bitmap. With 1000 rows,
    // (0, 999) clears everything.
    if (how == RowSelection::Change::Deselect && first == 0 && last + 1 >= shownRows_) {
        selection_.clear();
    } else {
        selection_.change(first, last, how);
    }
    redrawShownRows();
    if (selectionChanged_) {
        selectionChanged_();
    }
}

LRESULT CALLBACK ItemListView::listProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_CHAR:
            // These inputs are handed to takeInput, which itself passes them on to the control
            // first.
            return reinterpret_cast<ItemListView*>(self)->takeInput(message, wParam, lParam);
        case WM_NOTIFY: {
            // Header notifications go to the list, the header's parent, so they are caught here
            // after the control has applied the new width.
            const LRESULT result = ::DefSubclassProc(list, message, wParam, lParam);
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.hwndFrom == ListView_GetHeader(list) &&
                (header.code == HDN_ITEMCHANGEDW || header.code == HDN_ITEMCHANGEDA)) {
                reinterpret_cast<ItemListView*>(self)->headerChanged(
                    *reinterpret_cast<const NMHEADERW*>(lParam));
            }
            return result;
        }
        case WM_PAINT: {
            // The log line is written after the default paint, once per armed append.
            const LRESULT result = ::DefSubclassProc(list, message, wParam, lParam);
            auto* view = reinterpret_cast<ItemListView*>(self);
            if (view->rowsUnpainted_) {
                view->rowsUnpainted_ = false;
                logEvent("rows painted " + std::to_string(view->shownRows_));
            }
            return result;
        }
        default:
            return ::DefSubclassProc(list, message, wParam, lParam);
    }
}

// What a click or a key did to the selection, once the list-view has acted on
// it: a list-view with a virtual list tells some changes, such as the end of a
// Shift+click under Wine, only by the focus and the anchor it leaves.
LRESULT ItemListView::takeInput(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool shift = isKeyDown(VK_SHIFT);
    const bool control = isKeyDown(VK_CONTROL);
    const bool mouse = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                       message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN;
    // Focus and the selected state of the hit row and the focused row are read before the control
    // acts on the input, because it moves the focus.
    const int focusBefore = focusedRow();
    int hit = -1;
    if (mouse) {
        LVHITTESTINFO test{};
        test.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        hit = ListView_SubItemHitTest(list_, &test);
    }
    const auto selected = [this](int row) {
        return row >= 0 && selection_.contains(static_cast<std::size_t>(row));
    };
    const bool hitWasSelected = selected(hit);
    const bool focusWasSelected = selected(focusBefore);
    // The outcome below is judged from the focus the control leaves after handling the input.
    const LRESULT result = ::DefSubclassProc(list_, message, wParam, lParam);
    const int focus = focusedRow();
    const auto row = [](int index) { return static_cast<std::size_t>(index); };

    // Each outcome is a state, not a flip, so that the list-view's own word
    // of the same change (Windows gives it, Wine not always) agrees with it.
    enum class Outcome { None, Only, Set, Range, AddRange } outcome = Outcome::None;
    int target = -1;
    bool state = true;
    if (mouse) {
        if (message == WM_LBUTTONUP) {
            // A plain click on a selected row leaves it alone selected once the
            // button is up (before, it might have begun a drag).
            if (!shift && !control && hit >= 0) {
                outcome = Outcome::Only;
                target = hit;
            }
        } else if (message == WM_RBUTTONDOWN) {
            // The menu acts on the selection as it is, unless the row was not in it.
            if (!shift && !control && hit >= 0 && !hitWasSelected) {
                outcome = Outcome::Only;
                target = hit;
            }
        } else if (shift && hit >= 0) {
            outcome = control ? Outcome::AddRange : Outcome::Range;
        } else if (control && hit >= 0) {
            outcome = Outcome::Set;
            target = hit;
            state = !hitWasSelected;
        } else if (!control) {
            outcome = Outcome::Only;
            target = hit;
        }
    } else if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        if (focus >= 0) {
            outcome = Outcome::Set;
            target = focus;
            // Space selects the focused row; Control+Space toggles it.
            state = control ? !focusWasSelected : true;
        }
    } else if (focus >= 0 && focus != focusBefore && !(control && !shift)) {
        outcome = shift ? (control ? Outcome::AddRange : Outcome::Range) : Outcome::Only;
        target = focus;
    }

    switch (outcome) {
        case Outcome::None:
            return result;
        case Outcome::Only:
            selection_.clear();
            if (target >= 0) {
                selection_.change(row(target), row(target), RowSelection::Change::Select);
            }
            break;
        case Outcome::Set:
            selection_.change(
                row(target), row(target),
                state ? RowSelection::Change::Select : RowSelection::Change::Deselect);
            break;
        case Outcome::Range:
        case Outcome::AddRange: {
            // From the anchor to the focused row, as the list-view takes a Shift range.
            const int anchor = ListView_GetSelectionMark(list_);
            if (anchor < 0 || focus < 0) {
                return result;
            }
            if (outcome == Outcome::Range) {
                selection_.clear();
            }
            // With anchor 7 and focus 3, rows 3 to 7 are selected.
            selection_.change(row(std::min(anchor, focus)), row(std::max(anchor, focus)),
                              RowSelection::Change::Select);
            break;
        }
    }
    redrawShownRows();
    if (selectionChanged_) {
        selectionChanged_();
    }
    return result;
}

void ItemListView::showSelectionAlways(bool shown) {
    // The flag lets NM_CUSTOMDRAW recolour the selected rows while the list lacks the focus.
    selectionShownAlways_ = shown;
    const LONG_PTR style = ::GetWindowLongPtrW(list_, GWL_STYLE);
    ::SetWindowLongPtrW(list_, GWL_STYLE,
                        shown ? style | LVS_SHOWSELALWAYS : style & ~LONG_PTR{LVS_SHOWSELALWAYS});
    ::InvalidateRect(list_, nullptr, FALSE);
}

bool ItemListView::onNotify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != list_) {
        return false;
    }
    switch (header.code) {
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            if ((change.uChanged & LVIF_STATE) != 0 &&
                ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) != 0 && shownRows_ > 0) {
                const auto how = (change.uNewState & LVIS_SELECTED) != 0
                                     ? RowSelection::Change::Select
                                     : RowSelection::Change::Deselect;
                const bool all = change.iItem < 0;
                selectionChangedBy(how, all ? 0 : static_cast<std::size_t>(change.iItem),
                                   all ? shownRows_ - 1 : static_cast<std::size_t>(change.iItem));
            }
            // Returning false leaves the notification to the caller's default handling.
            return false;
        }
        case LVN_ODSTATECHANGED: {
            const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
            if (((change.uNewState ^ change.uOldState) & LVIS_SELECTED) != 0 && change.iFrom >= 0 &&
                change.iFrom <= change.iTo) {
                selectionChangedBy(
                    (change.uNewState & LVIS_SELECTED) != 0 ? RowSelection::Change::Select
                                                            : RowSelection::Change::Deselect,
                    static_cast<std::size_t>(change.iFrom), static_cast<std::size_t>(change.iTo));
            }
            return false;
        }
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
            const auto shown = static_cast<std::size_t>(item.iItem);
            // Rows beyond the count are answered with nothing filled in.
            if (item.iItem < 0 || shown >= shownRows_) {
                return true;
            }
            // The selected state comes from the bitmap, because of the callback mask set in the
            // constructor.
            if ((item.mask & LVIF_STATE) != 0 && (item.stateMask & LVIS_SELECTED) != 0) {
                item.state = (item.state & ~LVIS_SELECTED) |
                             (selection_.contains(shown) ? LVIS_SELECTED : 0);
            }
            if ((item.mask & LVIF_TEXT) == 0) {
                result = 0;
                return true;
            }
            const std::size_t row = order_->tableRow(shown);
            // The name column is read from the table directly; other cells come through the
            // columns. Both are decoded from GBK into the control's buffer, bounded by cchTextMax.
            if (item.iSubItem == NameColumn) {
                decodeGbkInto(table_.name(row), item.pszText, item.cchTextMax);
            } else {
                decodeGbkInto(columns_->cellText(table_, row, item.iSubItem), item.pszText,
                              item.cchTextMax);
            }
            result = 0;
            return true;
        }
        case LVN_GETINFOTIPW: {
            auto& tip = *reinterpret_cast<NMLVGETINFOTIPW*>(const_cast<NMHDR*>(&header));
            const std::size_t row = order_->tableRow(static_cast<std::size_t>(tip.iItem));
            if (tip.iItem >= 0 && static_cast<std::size_t>(tip.iItem) < shownRows_ &&
                tip.cchTextMax > 0) {
                if (tipOf_) {
                    const std::wstring text = widen(tipOf_(row));
                    // Truncated to leave room for the terminator: with cchTextMax 80, a
                    // 200-character tip keeps 79 characters.
                    const std::size_t length = std::min<std::size_t>(
                        text.size(), static_cast<std::size_t>(tip.cchTextMax) - 1);
                    text.copy(tip.pszText, length);
                    tip.pszText[length] = L'\0';
                } else if ((tip.dwFlags & LVGIT_UNFOLDED) == 0) {
                    decodeGbkInto(table_.name(row), tip.pszText, tip.cchTextMax);
                }
            }
            result = 0;
            return true;
        }
        case NM_CUSTOMDRAW: {
            if (!selectionShownAlways_) {
                return false;
            }
            auto& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
            if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
                // Asks for a notification for each row.
                result = CDRF_NOTIFYITEMDRAW;
                return true;
            }
            const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
            if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && ::GetFocus() != list_ &&
                row < shownRows_ && selection_.contains(row)) {
                // The list-view's own colours for a selection without the focus are
                // pale beside the grey rows: found rows show as selected rows do.
                draw.nmcd.uItemState &= ~UINT{CDIS_SELECTED};
                draw.clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
                draw.clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
            }
            result = CDRF_DODEFAULT;
            return true;
        }
        case LVN_ODCACHEHINT:
        case LVN_ODFINDITEMW:
            // No row is ever found for type-ahead. A cache hint needs no answer, since every cell
            // is read from the table when it is asked for.
            result = -1;
            return header.code == LVN_ODFINDITEMW;
        default:
            return false;
    }
}

}  // namespace bestitem::win32
