#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <string_view>
#include <vector>

#include "app/ListOrder.h"
#include "items/ItemTable.h"

namespace bestitem {

// The program's item table as the list shows it. The model counts the rows it
// has announced, so the view never sees a row before its insert signal. Names
// are decoded for display only; the table keeps the bytes.
class ItemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ItemTableModel(const ItemTable& table, QObject* parent = nullptr);

    const ItemTable& table() const { return table_; }

    // The table grew by `count` rows at `first`.
    void rowsAppended(std::size_t first, std::size_t count);
    // Mark cells of rows in [first, last] changed (table rows).
    void marksChanged(std::size_t first, std::size_t last);
    // Shows the rows in this order and these columns, both owned elsewhere and
    // outliving the model; `title` gives the columns' titles. Without them,
    // the table's order and the six columns as drawn.
    void showList(const ListColumns& columns, const ListOrder& order,
                  std::function<QString(int column)> title);
    // The order of the rows changed.
    void orderChanged();
    // The columns changed.
    void columnsChanged();
    // The table row a row of the list shows.
    std::size_t tableRow(int row) const { return order_->tableRow(static_cast<std::size_t>(row)); }
    // The tool tip of a row's name cell; without it, the name.
    void setNameTip(std::function<QString(std::size_t row)> nameTip) {
        nameTip_ = std::move(nameTip);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString decode(std::string_view bytes) const;

    const ItemTable& table_;
    int rows_ = 0;
    std::vector<QIcon> headerIcons_;
    std::function<QString(std::size_t)> nameTip_;
    ListColumns ownColumns_;
    ListOrder ownOrder_;
    const ListColumns* columns_ = &ownColumns_;
    const ListOrder* order_ = &ownOrder_;
    std::function<QString(int)> title_;
};

}  // namespace bestitem
