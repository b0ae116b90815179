#include "shell/WidgetDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringDecoder>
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

class WidgetDialogs : public Dialogs {
public:
    std::string chooseExportPath(QWidget* owner) override {
        ExportChooser chooser(owner);
        if (chooser.exec() != QDialog::Accepted) {
            return {};
        }
        return platformBytes(chooser.chosenPath());
    }

    std::optional<std::string> chooseSavePath(QWidget* owner,
                                              const texts::SaveDialogSettings& settings) override {
        QFileDialog dialog(owner, uiText(settings.caption));
        dialog.setObjectName(QString::fromUtf8(texts::kSaveDialogName));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(uiText(settings.filterDescription) + " (" +
                             uiText(settings.filterPattern) + ")");
        dialog.selectFile(uiText(settings.fileName));
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return platformBytes(dialog.selectedFiles().constFirst());
    }

    std::string chooseImportPath(QWidget* owner,
                                 const texts::OpenDialogSettings& settings) override {
        QFileDialog dialog(owner, uiText(settings.caption));
        dialog.setObjectName(QStringLiteral("importDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(uiText(settings.filterDescription) + " (" +
                             uiText(settings.filterPattern) + ")");
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return platformBytes(dialog.selectedFiles().constFirst());
    }

    void showNotice(QWidget* owner, const texts::Notice& notice) override {
        const bool information = notice.kind == texts::NoticeKind::Information;
        QString text = uiText(notice.text);
        if (!notice.gbkNames.empty()) {
            // Names are GBK bytes: decoded here, for display only.
            const QStringList names = QStringDecoder("GB18030")
                                          .decode(QByteArray::fromStdString(notice.gbkNames))
                                          .operator QString()
                                          .split(QLatin1Char('\n'));
            const qsizetype shown = std::min<qsizetype>(names.size(),
                                                        static_cast<qsizetype>(notice.namesShown));
            text += QLatin1Char('\n') + names.mid(0, shown).join(QLatin1Char('\n'));
            if (shown < names.size()) {
                text += QStringLiteral("\n……");
            }
        }
        // The success box has no owner, as the platform's task-modal box.
        QMessageBox box(information ? QMessageBox::Information : QMessageBox::Critical,
                        uiText(notice.title), text, QMessageBox::Ok,
                        information ? nullptr : owner);
        box.setObjectName(QStringLiteral("notice"));
        if (!notice.gbkNames.empty()) {
            box.setDetailedText(uiText(notice.namesHeading) + QLatin1Char('\n') +
                                QStringDecoder("GB18030").decode(
                                    QByteArray::fromStdString(notice.gbkNames)));
        }
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
};

}  // namespace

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
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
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

std::unique_ptr<Dialogs> createWidgetDialogs() {
    return std::make_unique<WidgetDialogs>();
}

}  // namespace bestitem
