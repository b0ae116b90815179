#include "shell/ItemList.h"

#include <QHeaderView>
#include <QTableView>

#include "app/WindowLayout.h"
#include "items/ItemTable.h"
#include "shell/UiText.h"

namespace bestitem {

void setUpItemList(QTableView& list) {
    list.setFrameShape(QFrame::StyledPanel);
    list.setFrameShadow(QFrame::Sunken);
    list.setShowGrid(true);
    list.setSortingEnabled(false);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setWordWrap(false);
    list.setTextElideMode(Qt::ElideRight);
    list.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = list.verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(17);

    QHeaderView* header = list.horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setIconSize(QSize(layout::kHeaderPictureWidth, layout::kHeaderPictureHeight));
    for (int column = 0; column < kItemColumnCount; ++column) {
        list.setColumnWidth(column, layout::kColumns[static_cast<std::size_t>(column)].width);
    }

    // The selection persists while the list lacks the focus but is not shown then.
    const QColor text = qtColour(layout::kListText);
    const QColor background = qtColour(layout::kListBackground);
    QPalette palette = list.palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, background);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    list.setPalette(palette);
}

}  // namespace bestitem
