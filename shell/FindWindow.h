#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "app/Program.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace bestitem {

// "查找物品": a small modeless window that finds items by a field of their
// record (the name, or $1 ... $N) and an operator. "查找下一个" selects the next
// matching row after the current one, "全部选中" every matching row, so that
// F1-F4 then mark them. Esc closes it, not the program.
class FindWindow : public QDialog {
    Q_OBJECT
public:
    FindWindow(QWidget* owner, Program& program,
               std::function<std::optional<std::size_t>()> currentRow);

    // The fields of the list as it is now.
    void refreshFields();
    void findNext();
    void selectAll();

signals:
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Program::FindRequest request() const;

    Program& program_;
    std::function<std::optional<std::size_t>()> currentRow_;
    QComboBox* fields_;
    QComboBox* operators_;
    QLineEdit* value_;
    QLabel* status_;
};

}  // namespace bestitem
