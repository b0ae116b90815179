#include "win32/ItemListView.h"

#include <algorithm>

#include "app/WindowLayout.h"
#include "formats/win32/WideText.h"
#include "win32/Dpi.h"
#include "win32/GbkText.h"
#include "win32/HeaderPictures.h"
#include "win32/Look.h"

namespace bestitem::win32 {
ItemListView::ItemListView(HWND parent, int id, RECT geometry, const ItemTable& table, HFONT font,
                           int dpi, std::function<std::string(std::size_t)> tipOf)
    : table_(table), dpi_(dpi), tipOf_(std::move(tipOf)) {
    list_ = ::CreateWindowExW(
        WS_EX_STATICEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_OWNERDATA,
        geometry.left, geometry.top, geometry.right - geometry.left, geometry.bottom - geometry.top,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
        nullptr);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                 LVS_EX_FLATSB | LVS_EX_INFOTIP |
                                                 LVS_EX_SUBITEMIMAGES);
    ListView_SetTextColor(list_, colourOf(layout::kListText));
    ListView_SetTextBkColor(list_, colourOf(layout::kListBackground));
    ListView_SetBkColor(list_, colourOf(layout::kListBackground));

    for (std::size_t index = 0; index < layout::kColumns.size(); ++index) {
        const layout::ColumnLayout& spec = layout::kColumns[index];
        std::wstring title = widen(spec.title);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = spec.centred ? LVCFMT_CENTER : LVCFMT_LEFT;
        column.cx = scaled(spec.width, dpi_);
        columnWidths_[index] = spec.width;
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(index);
        ListView_InsertColumn(list_, static_cast<int>(index), &column);
    }

    // Header pictures sit in the header's own image list, so the rows keep no
    // room for icons.
    HWND header = ListView_GetHeader(list_);
    headerPictures_ = createHeaderPictures(dpi_);
    Header_SetImageList(header, headerPictures_);
    for (std::size_t index = 0; index < layout::kColumns.size(); ++index) {
        const int picture = layout::kColumns[index].headerPicture;
        if (picture < 0) {
            continue;
        }
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, static_cast<int>(index), &item);
        item.mask = HDI_FORMAT | HDI_IMAGE;
        item.fmt |= HDF_IMAGE;
        item.iImage = picture;
        Header_SetItem(header, static_cast<int>(index), &item);
    }
}

ItemListView::~ItemListView() {
    if (headerPictures_ != nullptr) {
        ::ImageList_Destroy(headerPictures_);
    }
}

void ItemListView::rowsAppended(std::size_t first, std::size_t count) {
    if (count == 0 || first != shownRows_) {
        return;
    }
    shownRows_ += count;
    ListView_SetItemCountEx(list_, static_cast<int>(shownRows_),
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void ItemListView::marksChanged(std::size_t first, std::size_t last) {
    if (shownRows_ == 0 || first > last || first >= shownRows_) {
        return;
    }
    // Only the rows on screen are drawn; the others are asked for when shown.
    const auto top = static_cast<std::size_t>(std::max(0, ListView_GetTopIndex(list_)));
    const auto page = static_cast<std::size_t>(std::max(0, ListView_GetCountPerPage(list_))) + 1;
    const std::size_t from = std::max(first, top);
    const std::size_t to = std::min({last, shownRows_ - 1, top + page});
    if (from <= to) {
        ListView_RedrawItems(list_, static_cast<int>(from), static_cast<int>(to));
    }
}

void ItemListView::setColumnWidth(int column, int width) {
    if (column >= 0 && column < static_cast<int>(columnWidths_.size())) {
        columnWidths_[static_cast<std::size_t>(column)] = width;
    }
    ListView_SetColumnWidth(list_, column, scaled(width, dpi_));
}

void ItemListView::setDpi(int dpi, HFONT font, RECT geometry) {
    dpi_ = dpi;
    ::SetWindowPos(list_, nullptr, geometry.left, geometry.top, geometry.right - geometry.left,
                   geometry.bottom - geometry.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (std::size_t column = 0; column < columnWidths_.size(); ++column) {
        ListView_SetColumnWidth(list_, static_cast<int>(column),
                                scaled(columnWidths_[column], dpi));
    }
    HIMAGELIST old = headerPictures_;
    headerPictures_ = createHeaderPictures(dpi);
    Header_SetImageList(ListView_GetHeader(list_), headerPictures_);
    if (old != nullptr) {
        ::ImageList_Destroy(old);
    }
}

LargeVector<std::size_t> ItemListView::selectedRows() const {
    LargeVector<std::size_t> rows;
    const int count = ListView_GetSelectedCount(list_);
    if (count <= 0) {
        return rows;
    }
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
        rows.push_back(static_cast<std::size_t>(row));
    }
    return rows;
}

void ItemListView::selectRows(std::span<const std::size_t> rows) {
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (std::size_t row : rows) {
        if (row < shownRows_) {
            ListView_SetItemState(list_, static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    if (!rows.empty() && rows.front() < shownRows_) {
        const int first = static_cast<int>(rows.front());
        ListView_SetItemState(list_, first, LVIS_FOCUSED, LVIS_FOCUSED);
        ListView_SetSelectionMark(list_, first);
        ListView_EnsureVisible(list_, first, FALSE);
    }
}

void ItemListView::selectAll() {
    ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
}

void ItemListView::showSelectionAlways(bool shown) {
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
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
            const auto row = static_cast<std::size_t>(item.iItem);
            if (item.iItem < 0 || row >= shownRows_ || (item.mask & LVIF_TEXT) == 0) {
                return true;
            }
            if (item.iSubItem == NameColumn) {
                decodeGbkInto(table_.name(row), item.pszText, item.cchTextMax);
            } else {
                decodeGbkInto(table_.cell(row, item.iSubItem), item.pszText, item.cchTextMax);
            }
            result = 0;
            return true;
        }
        case LVN_GETINFOTIPW: {
            auto& tip = *reinterpret_cast<NMLVGETINFOTIPW*>(const_cast<NMHDR*>(&header));
            const auto row = static_cast<std::size_t>(tip.iItem);
            if (tip.iItem >= 0 && row < shownRows_ && tip.cchTextMax > 0) {
                if (tipOf_) {
                    const std::wstring text = widen(tipOf_(row));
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
        case LVN_ODCACHEHINT:
        case LVN_ODFINDITEMW:
            result = -1;
            return header.code == LVN_ODFINDITEMW;
        default:
            return false;
    }
}

}  // namespace bestitem::win32
