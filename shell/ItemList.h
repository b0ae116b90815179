#pragma once

class QTableView;

namespace bestitem {

// The report list's look and behaviour: columns, widths, colours, grid lines,
// full-row extended selection, no sorting, no editing, fixed row heights.
void setUpItemList(QTableView& list);

}  // namespace bestitem
