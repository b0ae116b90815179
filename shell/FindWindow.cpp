#include "shell/FindWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Program.h"
#include "shell/UiText.h"

namespace bestitem {

FindWindow::FindWindow(QWidget* owner, Program& program,
                       std::function<std::optional<std::size_t>()> currentRow)
    // A dialog of its own, not a tool window: the main window's shortcuts (Esc
    // closes the program) must not reach into it.
    : QDialog(owner, Qt::Dialog), program_(program), currentRow_(std::move(currentRow)) {
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(uiText(texts::kFindTitle));
    setModal(false);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("findField"));
    field_->setToolTip(uiText(texts::kFindHint));
    auto* next = new QPushButton(uiText(texts::kFindNextButton), this);
    next->setObjectName(QStringLiteral("findNext"));
    next->setDefault(true);
    auto* all = new QPushButton(uiText(texts::kFindAllButton), this);
    all->setObjectName(QStringLiteral("findAll"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("findStatus"));
    connect(next, &QPushButton::clicked, this, &FindWindow::findNext);
    connect(all, &QPushButton::clicked, this, &FindWindow::selectAll);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(uiText(texts::kFindLabel), this), 0, 0);
    layout->addWidget(field_, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(status_, 1, 0, 1, 2);
    layout->addWidget(all, 1, 2);
    field_->setFocus();
}

std::string FindWindow::pattern() const {
    return field_->text().toStdString();
}

void FindWindow::findNext() {
    status_->setText(uiText(program_.findNext(pattern(), currentRow_())));
}

void FindWindow::selectAll() {
    status_->setText(uiText(program_.selectMatching(pattern())));
}

}  // namespace bestitem
