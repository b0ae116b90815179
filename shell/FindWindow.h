#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace bestitem {

class Program;

// "查找物品": a small modeless window that finds items by name. "查找下一个"
// selects the next matching row after the current one, "全部选中" every
// matching row, so that F1-F4 then mark them. Esc closes it, not the program.
class FindWindow : public QDialog {
    Q_OBJECT
public:
    FindWindow(QWidget* owner, Program& program,
               std::function<std::optional<std::size_t>()> currentRow);

    void findNext();
    void selectAll();

private:
    std::string pattern() const;

    Program& program_;
    std::function<std::optional<std::size_t>()> currentRow_;
    QLineEdit* field_;
    QLabel* status_;
};

}  // namespace bestitem
