#include "shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/Dialogs.h"
#include "shell/FindWindow.h"
#include "shell/GlobalKeys.h"
#include "shell/ItemList.h"
#include "shell/ItemTableModel.h"
#include "shell/UiText.h"

namespace bestitem {
namespace {

// The blue skin: buttons, edit boxes and group boxes only. %1 is the colour of
// the group boxes' captions.
const char* const kSkin = R"(
QPushButton {
    border: 1px solid rgb(0, 60, 115);
    border-radius: 3px;
    color: black;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c9dcf0);
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #a9ccf2);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a9c4e2, stop:1 #e6f0fa);
}
QPushButton:focus { border: 2px solid rgb(0, 60, 115); }
QLineEdit {
    border: 1px solid rgb(123, 158, 189);
    background: white;
    color: black;
}
QLineEdit:disabled { color: rgb(128, 128, 128); }
QGroupBox {
    border: 1px solid rgb(191, 184, 191);
    margin-top: 6px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 2px;
    color: %1;
}
)";

// Breaks a text into lines at runs of spaces only, as the platform's buttons do,
// so "     设置完毕     保  存" shows as "设置完毕" over "保  存".
QStringList wrapAtSpaces(const QString& text, const QFontMetrics& metrics, int width) {
    static const QRegularExpression words(QStringLiteral("(\\s*)(\\S+)"));
    QStringList lines;
    QString line;
    for (auto match = words.globalMatch(text); match.hasNext();) {
        const auto word = match.next();
        const QString extended = line.isEmpty() ? word.captured(2) : line + word.captured(0);
        if (!line.isEmpty() && metrics.horizontalAdvance(extended) > width) {
            lines.append(line);
            line = word.captured(2);
        } else {
            line = extended;
        }
    }
    if (!line.isEmpty()) {
        lines.append(line);
    }
    return lines;
}

// A push button whose text wraps onto several lines when it does not fit.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QRect area = rect().adjusted(3, 2, -3, -2);
        painter.drawText(area, Qt::AlignCenter,
                         wrapAtSpaces(text(), fontMetrics(), area.width()).join('\n'));
    }
};

// The progress window of a long load or save: no cancel button, and Esc or the
// close box do not end it.
class ProgressWindow : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override {}
};

}  // namespace

// The program binds keys through the backend that is current when it asks.
class MainWindow::ForwardingKeys : public KeyGrabber {
public:
    explicit ForwardingKeys(MainWindow& window) : window_(window) {}
    bool grab(HotKeyId id, int virtualKey) override {
        return window_.globalKeys().grab(id, virtualKey);
    }

private:
    MainWindow& window_;
};

MainWindow::MainWindow(Dialogs& dialogs, ProgramClock clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      forwardingKeys_(std::make_unique<ForwardingKeys>(*this)),
      program_(std::make_unique<Program>(static_cast<ProgramWindow&>(*this), *forwardingKeys_,
                                         std::move(clock))) {
    setObjectName(QString::fromUtf8(texts::kWindowName));
    setWindowTitle(QString::fromUtf8(texts::kCaptionTitle) +
                   QString::fromUtf8(texts::kCaptionTagline));
    setFixedSize(texts::kClientWidth, texts::kClientHeight);
    QIcon icon;
    for (const char* size : {"16", "32", "48", "256"}) {
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
    }
    setWindowIcon(icon);
    centreOnScreen();
    createControls();
    switchOnSkin();

    createShortcuts();
    setAcceptDrops(true);
}

void MainWindow::createShortcuts() {
    auto shortcut = [this](QKeySequence keys, auto action) {
        auto* made = new QShortcut(keys, this);
        made->setContext(Qt::WindowShortcut);
        connect(made, &QShortcut::activated, this, action);
        return made;
    };
    shortcut(QKeySequence(Qt::Key_Escape), [this] { close(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_I), [this] { program_->runImportCommand(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { program_->undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { program_->redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { program_->redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { showFindWindow(); });
    // A key the desktop refused still acts while this window has the focus.
    for (int key = 0; key < 9; ++key) {
        keysInWindow_[static_cast<std::size_t>(key)] = shortcut(
            QKeySequence(Qt::Key_F1 + key), [this, key] { program_->pressKeyInWindow(key); });
        keysInWindow_[static_cast<std::size_t>(key)]->setEnabled(false);
        keysInWindow_[static_cast<std::size_t>(key)]->setAutoRepeat(true);
    }
}

MainWindow::~MainWindow() {
    // The list views the program's table: let it go first.
    delete list_;
    delete model_;
    keys_.reset();
}

void MainWindow::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // Before the window manager has framed the window only the client area is
    // known: centre that; showEvent centres the frame once it exists.
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - texts::kClientWidth) / 2,
         area.y() + (area.height() - texts::kClientHeight) / 2);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (frameCentred_) {
        return;
    }
    frameCentred_ = true;
    QTimer::singleShot(0, this, [this] {
        const QRect frame = frameGeometry();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen != nullptr && frame.size() != size()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - frame.width()) / 2,
                 area.y() + (area.height() - frame.height()) / 2);
        }
    });
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        program_->retryRefusedKeys();  // a key another program held may be free now
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool files =
        !urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    if (files && !program_->isBusy()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    event->acceptProposedAction();
    // After the drop is over: the source must not wait while the files load.
    QTimer::singleShot(0, this, [this, paths] { program_->dropFiles(paths); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closing_ = true;  // a running load stops; closing is never refused
    QWidget::closeEvent(event);
}

void MainWindow::createControls() {
    for (const texts::ControlSpec& layout : texts::kControls) {
        QWidget* parent = layout.parent != nullptr ? controls_.at(QString::fromUtf8(layout.parent))
                                                   : static_cast<QWidget*>(this);
        const QString text = QString::fromUtf8(layout.text);
        const QRect geometry(layout.left, layout.top, layout.width, layout.height);
        QWidget* widget = nullptr;
        switch (layout.kind) {
            case texts::ControlKind::TransparentLabel: {
                auto* label = new QLabel(text, parent);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, qtColour(*layout.colour));
                label->setPalette(palette);
                keyHelpLabels_.emplace_back(label, &layout);
                widget = label;
                break;
            }
            case texts::ControlKind::PathBox:
                pathBox_ = new QLineEdit(text, parent);
                pathBox_->setEnabled(false);
                widget = pathBox_;
                break;
            case texts::ControlKind::PushButton: {
                auto* button = new WrappingButton(text, parent);
                button->setAutoDefault(false);
                button->setDefault(false);
                widget = button;
                break;
            }
            case texts::ControlKind::HiddenLabel:
                keyLabel_ = new KeyNotificationLabel(parent);
                connect(keyLabel_, &KeyNotificationLabel::keyNotified, this,
                        [this](int id) { program_->notifyKey(id); });
                widget = keyLabel_;
                break;
            case texts::ControlKind::ReportList:
                createList();
                widget = list_;
                break;
            case texts::ControlKind::GroupBox: {
                auto* box = new QGroupBox(text, parent);
                box->setAlignment(Qt::AlignLeft);
                widget = box;
                break;
            }
        }
        widget->setObjectName(QString::fromUtf8(layout.name));
        widget->setGeometry(geometry);
        widget->setVisible(layout.kind != texts::ControlKind::HiddenLabel);
        controls_[widget->objectName()] = widget;
    }

    auto* load = static_cast<QPushButton*>(controls_.at(QString::fromUtf8(texts::kLoadButton)));
    auto* save = static_cast<QPushButton*>(controls_.at(QString::fromUtf8(texts::kSaveButton)));
    connect(load, &QPushButton::clicked, this, &MainWindow::runLoadCommand);
    connect(save, &QPushButton::clicked, this, &MainWindow::runSaveCommand);
    setTabOrder(load, list_);
    setTabOrder(list_, save);
    load->setFocus();
}

void MainWindow::createList() {
    model_ = new ItemTableModel(program_->table(), this);
    list_ = new QTableView(this);
    list_->setModel(model_);
    setUpItemList(*list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &MainWindow::showListMenu);
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), list_);
    menuKey->setContext(Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QModelIndex current = list_->currentIndex();
        const QRect place = current.isValid() ? list_->visualRect(current) : QRect();
        showListMenu(place.isValid() ? place.center() : QPoint(8, 8));
    });
}

void MainWindow::showListMenu(const QPoint& position) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listMenu"));
    auto add = [&menu](const std::string& text, QKeySequence keys, bool enabled, auto action) {
        QAction* entry = menu.addAction(uiText(text));
        entry->setShortcut(keys);
        entry->setEnabled(enabled);
        connect(entry, &QAction::triggered, &menu, action);
    };
    const bool idle = !program_->isBusy();
    add(texts::kImportMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_I), idle,
        [this] { program_->runImportCommand(); });
    menu.addSeparator();
    add(program_->undoMenuEntry(), QKeySequence(Qt::CTRL | Qt::Key_Z), idle && program_->canUndo(),
        [this] { program_->undo(); });
    add(program_->redoMenuEntry(), QKeySequence(Qt::CTRL | Qt::Key_Y), idle && program_->canRedo(),
        [this] { program_->redo(); });
    menu.addSeparator();
    add(texts::kFindMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_F), true,
        [this] { showFindWindow(); });
    menu.exec(list_->viewport()->mapToGlobal(position));
}

FindWindow& MainWindow::findWindow() {
    if (findWindow_ == nullptr) {
        findWindow_ = new FindWindow(this, *program_, [this]() -> std::optional<std::size_t> {
            const QModelIndex current = list_->currentIndex();
            if (!current.isValid()) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(current.row());
        });
    }
    return *findWindow_;
}

void MainWindow::showFindWindow() {
    FindWindow& window = findWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

void MainWindow::switchOnSkin() {
    QColor caption;
    for (const texts::ControlSpec& layout : texts::kControls) {
        if (layout.kind == texts::ControlKind::GroupBox) {
            caption = qtColour(*layout.colour);
        }
    }
    setStyleSheet(QString::fromUtf8(kSkin).arg(caption.name()));
}

GlobalKeys& MainWindow::globalKeys() {
    if (!keys_) {
        setGlobalKeys(createGlobalKeys(this));
    }
    return *keys_;
}

void MainWindow::setGlobalKeys(std::unique_ptr<GlobalKeys> keys) {
    keys_ = std::move(keys);
    connect(keys_.get(), &GlobalKeys::pressed, keyLabel_,
            [label = keyLabel_](int id) { label->notify(id, 0); });
}

LargeVector<std::size_t> MainWindow::selectedRows() {
    LargeVector<std::size_t> rows;
    const QItemSelection selection = list_->selectionModel()->selection();
    std::size_t count = 0;
    for (const QItemSelectionRange& range : selection) {
        count += static_cast<std::size_t>(range.height());
    }
    rows.reserve(count);
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(static_cast<std::size_t>(row));
        }
    }
    if (selection.size() > 1) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    return rows;
}

void MainWindow::runLoadCommand() {
    program_->runLoadCommand();
}

void MainWindow::runSaveCommand() {
    program_->runSaveCommand();
}

std::string MainWindow::chooseExportPath() {
    return dialogs_.chooseExportPath(this);
}

std::optional<std::string> MainWindow::chooseSavePath(const texts::SaveDialogSettings& settings) {
    return dialogs_.chooseSavePath(this, settings);
}

std::string MainWindow::chooseImportPath(const texts::OpenDialogSettings& settings) {
    return dialogs_.chooseImportPath(this, settings);
}

void MainWindow::showNotice(const texts::Notice& notice) {
    dialogs_.showNotice(this, notice);
}

void MainWindow::selectRows(std::span<const std::size_t> rows) {
    // Runs of consecutive rows make one range each.
    QItemSelection selection;
    for (std::size_t at = 0; at < rows.size();) {
        std::size_t end = at + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) {
            ++end;
        }
        selection.select(model_->index(static_cast<int>(rows[at]), 0),
                         model_->index(static_cast<int>(rows[end - 1]), kItemColumnCount - 1));
        at = end;
    }
    // With its signals on, the view would repaint range by range, and the change
    // from a big selection to many small ranges takes time that grows with the
    // square of their number: clear, select quietly, then repaint once.
    QItemSelectionModel& model = *list_->selectionModel();
    {
        const QSignalBlocker quiet(&model);
        model.clearSelection();
        model.select(selection, QItemSelectionModel::Select);
    }
    list_->viewport()->update();
    if (!rows.empty()) {
        const QModelIndex first = model_->index(static_cast<int>(rows.front()), 0);
        list_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        list_->scrollTo(first);
        list_->setFocus();  // the selection shows only while the list has the focus
    }
}

void MainWindow::showCaption(const std::string& caption) {
    setWindowTitle(uiText(caption));
}

void MainWindow::keyStatusChanged() {
    for (int key = 0; key < 9; ++key) {
        keysInWindow_[static_cast<std::size_t>(key)]->setEnabled(program_->keyStatus(key) ==
                                                                 KeyStatus::Refused);
    }
    const QColor grey = qtColour(texts::kRefusedKeyColour);
    for (const auto& [label, layout] : keyHelpLabels_) {
        QString html;
        QStringList refused;
        for (const texts::LabelPiece& piece : texts::keyHelpPieces(layout->text)) {
            const QString text = uiText(piece.text).toHtmlEscaped();
            if (piece.key >= 0 && program_->keyStatus(piece.key) == KeyStatus::Refused) {
                html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(grey.name(), text);
                refused << uiText(piece.text);
            } else {
                html += text;
            }
        }
        if (refused.isEmpty()) {
            label->setTextFormat(Qt::PlainText);
            label->setText(QString::fromUtf8(layout->text));
            label->setToolTip({});
        } else {
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(html));
            label->setToolTip(refused.join(QStringLiteral("、")) + QStringLiteral("：") +
                              uiText(texts::kRefusedKeyTip));
        }
    }
}

void MainWindow::showPath(const std::string& path) {
    pathBox_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void MainWindow::rowsAppended(std::size_t first, std::size_t count) {
    model_->rowsAppended(first, count);
}

void MainWindow::marksChanged(std::size_t first, std::size_t last) {
    model_->marksChanged(first, last);
}

void MainWindow::setColumnWidth(int column, int width) {
    list_->setColumnWidth(column, width);
}

bool MainWindow::showBusy(const BusyReport& report) {
    if (!busyCursor_) {
        busyCursor_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (report.showProgressWindow && progressWindow_ == nullptr) {
        progressWindow_ =
            new ProgressWindow(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        progressWindow_->setWindowTitle(QString::fromUtf8(texts::kBusyTitle));
        progressWindow_->setWindowModality(Qt::ApplicationModal);
        progressText_ = new QLabel(progressWindow_);
        progressBar_ = new QProgressBar(progressWindow_);
        progressBar_->setRange(0, 1000);
        auto* layout = new QVBoxLayout(progressWindow_);
        layout->addWidget(progressText_);
        layout->addWidget(progressBar_);
        progressWindow_->setFixedWidth(320);
        progressWindow_->show();
    }
    if (progressWindow_ != nullptr) {
        progressText_->setText(uiText(report.text));
        const double share =
            report.total > 0 ? static_cast<double>(report.done) / static_cast<double>(report.total)
                             : 1.0;
        progressBar_->setValue(static_cast<int>(share * 1000));
        // The modal progress window keeps clicks and keys from the main window;
        // global keys still come through and act on the rows already listed.
        QCoreApplication::processEvents();
    } else {
        // Until it shows, repaint only: user input waits for the end of the work.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !closing_;
}

void MainWindow::endBusy() {
    delete progressWindow_;
    if (busyCursor_) {
        busyCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace bestitem
