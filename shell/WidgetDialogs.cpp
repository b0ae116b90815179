#include "shell/WidgetDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/UiText.h"

namespace bestitem {
namespace {

std::string platformBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Gives the focus back to the widget that had it when a dialog closes.
class FocusKeeper {
public:
    FocusKeeper() : widget_(QApplication::focusWidget()) {}
    ~FocusKeeper() {
        if (widget_ != nullptr && widget_->isVisible()) {
            widget_->activateWindow();
            widget_->setFocus();
        }
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> widget_;
};

QString filterText(const char* description, const char* pattern) {
    return uiText(description) + " (" + uiText(pattern) + ")";
}

}  // namespace

std::string WidgetDialogs::chooseExportPath() {
    const FocusKeeper focus;
    ExportChooser chooser(owner_);
    if (chooser.exec() != QDialog::Accepted) {
        return {};
    }
    return platformBytes(chooser.chosenPath());
}

std::optional<std::string> WidgetDialogs::chooseSavePath(
    const texts::SaveDialogSettings& settings) {
    const FocusKeeper focus;
    QFileDialog dialog(owner_, uiText(settings.caption));
    dialog.setObjectName(QString::fromUtf8(layout::kSaveDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filterText(settings.filterDescription, settings.filterPattern));
    dialog.selectFile(uiText(settings.fileName));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return platformBytes(dialog.selectedFiles().constFirst());
}

std::string WidgetDialogs::chooseOpenPath(const texts::OpenDialogSettings& settings) {
    const FocusKeeper focus;
    QFileDialog dialog(owner_, uiText(settings.caption));
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filterText(settings.filterDescription, settings.filterPattern));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return platformBytes(dialog.selectedFiles().constFirst());
}

void WidgetDialogs::showNotice(const texts::Notice& notice) {
    showNoticeOfferingAction(notice);
}

bool WidgetDialogs::showNoticeOfferingAction(const texts::Notice& notice) {
    const FocusKeeper focus;
    const bool information = notice.kind == texts::NoticeKind::Information;
    // The success box has no owner, as the platform's task-modal box.
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::Critical,
                    uiText(notice.title), uiText(notice.text), QMessageBox::Ok,
                    information ? nullptr : owner_.data());
    box.setObjectName(QStringLiteral("notice"));
    box.button(QMessageBox::Ok)->setText(uiText(texts::kOkButton));
    if (!notice.details.empty()) {
        box.setDetailedText(uiText(notice.details));
    }
    if (notice.allDetails) {
        QPushButton* copy = box.addButton(uiText(texts::kCopyAllButton), QMessageBox::ActionRole);
        copy->setObjectName(QStringLiteral("copyAll"));
        copy->disconnect();  // copying keeps the box open
        QObject::connect(copy, &QPushButton::clicked, &box, [&notice] {
            QGuiApplication::clipboard()->setText(uiText(notice.allDetails()));
        });
    }
    QPushButton* action = nullptr;
    if (!notice.actionButton.empty()) {
        action = box.addButton(uiText(notice.actionButton), QMessageBox::ActionRole);
        action->setObjectName(QStringLiteral("noticeAction"));
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return action != nullptr && box.clickedButton() == action;
}

bool WidgetDialogs::ask(const texts::Question& question) {
    const FocusKeeper focus;
    QMessageBox box(QMessageBox::Question, uiText(question.title), uiText(question.text),
                    QMessageBox::Yes | QMessageBox::No, owner_.data());
    box.setObjectName(QStringLiteral("question"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

ExportChooser::ExportChooser(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ExportChooser"));
    setWindowTitle(uiText(texts::kFolderBrowserTitle));
    setWindowModality(Qt::ApplicationModal);
    resize(360, 420);

    auto* prompt = new QLabel(uiText(texts::kExportPrompt), this);

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden |
                      QDir::System);
    files_->setRootPath(QDir::rootPath());

    tree_ = new QTreeView(this);
    tree_->setModel(files_);
    tree_->setRootIndex(files_->index(QDir::rootPath()));
    tree_->setHeaderHidden(true);
    for (int column = 1; column < files_->columnCount(); ++column) {
        tree_->hideColumn(column);
    }

    pathField_ = new QLineEdit(this);
    pathField_->setObjectName(QStringLiteral("pathField"));
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                pathField_->setText(QDir::toNativeSeparators(files_->filePath(current)));
            });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText(texts::kOkButton));
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText(texts::kCancelButton));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(tree_, 1);
    layout->addWidget(pathField_);
    layout->addWidget(buttons);

    setTabOrder(pathField_, tree_);
    pathField_->setFocus();
}

QString ExportChooser::chosenPath() const {
    const QString typed = pathField_->text().trimmed();
    if (typed.isEmpty()) {
        return {};
    }
    if (QDir::isAbsolutePath(typed)) {
        return typed;
    }
    // A bare name counts from the folder chosen in the tree, as in the folder browser.
    const QModelIndex current = tree_->currentIndex();
    const QString base = current.isValid() && files_->isDir(current) ? files_->filePath(current)
                                                                     : QDir::currentPath();
    return QDir(base).filePath(typed);
}

}  // namespace bestitem
