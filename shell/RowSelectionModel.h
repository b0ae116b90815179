#pragma once

#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "app/RowSelection.h"

class QTableView;

namespace bestitem {

// The list's selection kept as the program's row bitmap. Qt's own model keeps
// ranges and walks them to answer for a cell, so a scattered selection of a
// million rows took seconds to read and to paint; here every change the view
// asks for lands in the bitmap, with Qt's meaning of each flag. Qt's model
// mirrors only the rows around the shown ones, for the view's click logic.
class RowSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit RowSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    const RowSelection& rows() const { return selection_; }
    // Replaces the selection with these rows, ascending.
    void setRows(std::span<const std::size_t> rows);
    // The rows [first, last] are shown: Qt's model mirrors them, and the first
    // selected row, so that its own answers hold where the user clicks.
    void showRows(int first, int last);

    void select(const QModelIndex& index, SelectionFlags command) override;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void clear() override;
    void reset() override;

signals:
    void rowsChanged();

private:
    void changed();
    void mirror();

    RowSelection selection_;
    // Qt's "current" part of a selection (Shift+click, a drag) is replaced by
    // the next such change: the rows before it began and the span it covers.
    RowSelection beforeCurrent_;
    std::optional<std::pair<std::size_t, std::size_t>> currentSpan_;
    std::pair<int, int> shown_{0, -1};
};

// Draws a cell selected when its row is in the bitmap.
class RowSelectionDelegate : public QStyledItemDelegate {
public:
    RowSelectionDelegate(const RowSelectionModel& selection, QObject* parent)
        : QStyledItemDelegate(parent), selection_(selection) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const RowSelectionModel& selection_;
};

// Gives the list the bitmap selection: the model, the delegate, the repaints.
RowSelectionModel& useRowSelection(QTableView& list);

}  // namespace bestitem
