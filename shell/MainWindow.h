#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <map>
#include <vector>
#include <memory>

#include "app/Program.h"
#include "app/ProgramWindow.h"

class QDialog;
class QLineEdit;
class QProgressBar;
class QShortcut;
class QTableView;

namespace bestitem {

class Dialogs;
class FindWindow;
class GlobalKeys;
class ItemTableModel;

// Receives the function-key notifications; never shown.
class KeyNotificationLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
public slots:
    void notify(int id, int /*secondValue*/) { emit keyNotified(id); }
signals:
    void keyNotified(int id);
};

// The program's only window, an adapter of Program: it lays out the controls of
// the program's control table, shows what the program tells it and forwards
// clicks and key notifications.
class MainWindow : public QWidget, private ProgramWindow {
    Q_OBJECT
public:
    MainWindow(Dialogs& dialogs, ProgramClock clock = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    Program& program() { return *program_; }
    ItemTableModel& model() { return *model_; }
    const ItemTableModel& model() const { return *model_; }
    QTableView& list() { return *list_; }
    QLineEdit& pathBox() { return *pathBox_; }
    GlobalKeys& globalKeys();
    // Replaces the backend chosen for the platform (tests use their own).
    void setGlobalKeys(std::unique_ptr<GlobalKeys> keys);

    // Rows selected in the list, ascending, read from the selection's ranges.
    LargeVector<std::size_t> selectedRows() override;

    // Places the window centred on the primary screen.
    void centreOnScreen();

    // The find window, made on first use.
    FindWindow& findWindow();

public slots:
    void runLoadCommand();
    void runSaveCommand();
    void showFindWindow();
    void showListMenu(const QPoint& position);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class ForwardingKeys;

    void createControls();
    void createList();
    void createShortcuts();
    void switchOnSkin();

    // ProgramWindow
    std::string chooseExportPath() override;
    std::optional<std::string> chooseSavePath(const texts::SaveDialogSettings& settings) override;
    std::string chooseImportPath(const texts::OpenDialogSettings& settings) override;
    void showNotice(const texts::Notice& notice) override;
    void showPath(const std::string& path) override;
    void selectRows(std::span<const std::size_t> rows) override;
    void showCaption(const std::string& caption) override;
    void keyStatusChanged() override;
    void rowsAppended(std::size_t first, std::size_t count) override;
    void marksChanged(std::size_t first, std::size_t last) override;
    void setColumnWidth(int column, int width) override;
    bool showBusy(const BusyReport& report) override;
    void endBusy() override;

    Dialogs& dialogs_;
    std::unique_ptr<ForwardingKeys> forwardingKeys_;
    std::unique_ptr<Program> program_;
    std::map<QString, QWidget*> controls_;
    std::vector<std::pair<QLabel*, const texts::ControlSpec*>> keyHelpLabels_;
    std::array<QShortcut*, 9> keysInWindow_{};
    QPointer<FindWindow> findWindow_;
    ItemTableModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* pathBox_ = nullptr;
    KeyNotificationLabel* keyLabel_ = nullptr;
    std::unique_ptr<GlobalKeys> keys_;
    QPointer<QDialog> progressWindow_;
    QLabel* progressText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    bool busyCursor_ = false;
    bool closing_ = false;
    bool frameCentred_ = false;
};

}  // namespace bestitem
