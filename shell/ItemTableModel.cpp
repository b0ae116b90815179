#include "shell/ItemTableModel.h"

#include <algorithm>

#include "app/WindowLayout.h"
#include "shell/HeaderPictures.h"
#include "shell/UiText.h"

namespace bestitem {
namespace {

Qt::Alignment columnAlignment(int column) {
    const bool centred = layout::kColumns[static_cast<std::size_t>(column)].centred;
    return (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

ItemTableModel::ItemTableModel(const ItemTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), headerIcons_(headerPictures()) {}

void ItemTableModel::rowsAppended(std::size_t first, std::size_t count) {
    if (count == 0 || static_cast<int>(first) != rows_) {
        return;
    }
    beginInsertRows({}, rows_, rows_ + static_cast<int>(count) - 1);
    rows_ += static_cast<int>(count);
    endInsertRows();
}

void ItemTableModel::marksChanged(std::size_t first, std::size_t last) {
    if (first > last || first >= static_cast<std::size_t>(rows_)) {
        return;
    }
    last = std::min(last, static_cast<std::size_t>(rows_) - 1);
    emit dataChanged(index(static_cast<int>(first), kFirstMarkColumn),
                     index(static_cast<int>(last), kItemColumnCount - 1), {Qt::DisplayRole});
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kItemColumnCount;
}

QString ItemTableModel::decode(std::string_view bytes) const {
    return gbkText(bytes);
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const int column = index.column();
    switch (role) {
        case Qt::ToolTipRole:
            if (column == NameColumn && nameTip_) {
                return nameTip_(row);
            }
            [[fallthrough]];
        case Qt::DisplayRole:
            if (column == NameColumn) {
                return decode(table_.name(row));
            }
            return decode(table_.cell(row, column));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columnAlignment(column));
        default:
            return {};
    }
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kItemColumnCount) {
        return {};
    }
    const layout::ColumnLayout& column = layout::kColumns[static_cast<std::size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromUtf8(column.title);
        case Qt::DecorationRole:
            return column.headerPicture >= 0
                       ? QVariant(headerIcons_[static_cast<std::size_t>(column.headerPicture)])
                       : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columnAlignment(section));
        default:
            return {};
    }
}

}  // namespace bestitem
