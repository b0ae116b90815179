#pragma once

// Every text the program shows, and the layout of its window, in one place.
// Texts are UTF-8 with "\r\n" line breaks; the front ends convert them for
// their toolkit and never spell them again. (Item names are not here: they are
// GBK bytes from the files.)

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FieldCondition.h"
#include "formats/FileWriter.h"

namespace bestitem {
struct ImportResult;
struct RuleError;
struct RulesResult;
}  // namespace bestitem

namespace bestitem::texts {

inline constexpr const char* kCaptionTitle = "Quellar极品文件批量设置工具20191122";
// The implementer's part of the caption, after the fixed title.
inline constexpr const char* kCaptionTagline = "  —  载入、按键标记、一键保存";

enum class ControlKind { TransparentLabel, PathBox, PushButton, HiddenLabel, ReportList, GroupBox };

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool operator==(const Rgb&) const = default;
};

struct ControlSpec {
    const char* name;
    ControlKind kind;
    const char* parent;  // nullptr: the window's client area
    int left;
    int top;
    int width;
    int height;
    const char* text;
    std::optional<Rgb> colour;  // text colour, or the caption's for a group box
};

inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kMagenta{255, 0, 255};

inline constexpr const char* kWindowName = "窗口";
inline constexpr const char* kLoadButton = "按钮1";
inline constexpr const char* kSaveButton = "按钮2";
inline constexpr const char* kPathBox = "编辑框1";
inline constexpr const char* kKeyLabel = "标签1";
inline constexpr const char* kItemList = "超级列表框1";
inline constexpr const char* kSaveDialogName = "通用对话框1";
inline constexpr const char* kSelectedKeysGroup = "分组框1";
inline constexpr const char* kAllKeysGroup = "分组框2";

// In creation order: a group box comes before the labels inside it.
inline constexpr std::array<ControlSpec, 11> kControls = {{
    {"透明标签3", ControlKind::TransparentLabel, nullptr, 8, 8, 56, 16, "文件目录：", kBlue},
    {kPathBox, ControlKind::PathBox, nullptr, 64, 6, 327, 20, "", std::nullopt},
    {kLoadButton, ControlKind::PushButton, nullptr, 394, 5, 168, 22, "打开数据库导出的DB物品文件",
     std::nullopt},
    {kKeyLabel, ControlKind::HiddenLabel, nullptr, 208, 16, 40, 32, "", std::nullopt},
    {kItemList, ControlKind::ReportList, nullptr, 3, 31, 561, 347, "", std::nullopt},
    {kSelectedKeysGroup, ControlKind::GroupBox, nullptr, 3, 380, 561, 48,
     "设置选中物品（物品载入显示后按键功能如下）", kBlue},
    {"透明标签1", ControlKind::TransparentLabel, kSelectedKeysGroup, 5, 17, 304, 24,
     "  F1：极品  F2：贵重  F3：拾取  F4：显示  F9不显示  ", kGreen},
    {"透明标签4", ControlKind::TransparentLabel, kSelectedKeysGroup, 315, 16, 240, 24,
     "↑↓键切换当前物品，Ctrl多选，Shift框选", kRed},
    {kAllKeysGroup, ControlKind::GroupBox, nullptr, 3, 431, 449, 48,
     "设置全部物品（物品载入显示后按键功能如下）", kBlue},
    {"透明标签2", ControlKind::TransparentLabel, kAllKeysGroup, 4, 17, 389, 24,
     "  F5：全部极品    F6：全部贵重    F7：全部拾取    F8：全部显示", kMagenta},
    {kSaveButton, ControlKind::PushButton, nullptr, 455, 436, 110, 42, "     设置完毕     保  存",
     std::nullopt},
}};

inline constexpr int kFrameWidth = 573;
inline constexpr int kFrameHeight = 515;
inline constexpr int kClientWidth = 567;
inline constexpr int kClientHeight = 483;

struct ColumnSpec {
    const char* title;
    int width;
    bool centred;
    int headerPicture;  // index into the six header pictures; -1: none
};

inline constexpr std::array<ColumnSpec, 6> kColumns = {{
    {"序号", 67, false, -1},
    {"物品名称", 150, false, 1},
    {"极品", 85, true, 2},
    {"贵重", 85, true, 3},
    {"拾取", 85, true, 4},
    {"显示", 85, true, 5},
}};
inline constexpr int kLoadedNumberColumnWidth = 50;

inline constexpr Rgb kListText{66, 33, 0};
inline constexpr Rgb kListBackground{192, 192, 192};
inline constexpr int kHeaderPictureWidth = 16;
inline constexpr int kHeaderPictureHeight = 15;

// The header pictures 1 to 5: a flag on a pole, one cloth colour per column.
struct Point {
    int x;
    int y;
};
inline constexpr Rgb kFlagPole{90, 60, 30};
inline constexpr Point kFlagPoleTop{3, 1};
inline constexpr Point kFlagPoleBottom{3, 14};
inline constexpr std::array<Point, 5> kFlagCloth = {{{4, 1}, {14, 3}, {12, 5}, {14, 8}, {4, 8}}};
inline constexpr std::array<Rgb, 5> kFlagColours = {
    {{60, 120, 220}, {230, 40, 40}, {240, 170, 20}, {40, 170, 60}, {150, 150, 150}}};

inline constexpr const char* kExportPrompt =
    "打开从数据库导出的物品DB文件：\r\n注意：导出时以【;】号分隔。";
inline constexpr const char* kFolderBrowserTitle = "浏览文件夹";

struct SaveDialogSettings {
    const char* fileName;
    const char* caption;
    const char* filterDescription;
    const char* filterPattern;
};
inline constexpr SaveDialogSettings kSaveDialog = {"bestitem.ini", "保存文件bestitem.ini",
                                                   "Quellar客户端极品文件", "*.ini"};

enum class NoticeKind { Information, Error };

// A message box: kind, title and text; some also list item names, which are
// GBK bytes that the front end decodes: the first `namesShown` under the text,
// all of them where the user can copy them.
struct Notice {
    NoticeKind kind;
    std::string title;
    std::string text;
    std::string gbkNames{};  // one name a line
    std::size_t namesShown = 0;
    std::string namesHeading{};  // above the copyable list
};

Notice savedNotice();
// Names the file, the reason and what became of the file that was there.
Notice saveFailedNotice(const std::string& path, const WriteResult& result);
Notice saveOutOfMemoryNotice(const std::string& path);
Notice loadTooLargeNotice(const std::string& path);

std::string reasonText(const WriteResult& result);

// Importing the marks of a best-item file.
struct OpenDialogSettings {
    const char* caption;
    const char* filterDescription;
    const char* filterPattern;
};
inline constexpr OpenDialogSettings kImportDialog = {"导入极品文件标记", "Quellar客户端极品文件",
                                                     "*.ini"};
inline constexpr const char* kImportMenuEntry = "导入极品文件标记…";
inline constexpr const char* kImportStepLabel = "导入极品文件标记";
inline constexpr std::size_t kMissingNamesShown = 20;
inline constexpr const char* kOkButton = "确定";
// Takes the names out of the result.
Notice importReportNotice(ImportResult& result);
Notice importUnreadableNotice(const std::string& path);
Notice importTooLargeNotice(const std::string& path);

// Undo and redo; a key's step is named by the key and its words: "F5 全部极品".
std::string keyStepLabel(int key);
std::string undoMenuEntry(const std::string* stepLabel);
std::string redoMenuEntry(const std::string* stepLabel);

// The caption: the fixed title, then the number of items and whether marks
// changed since the last save.
std::string caption(std::size_t rows, bool unsavedMarks);

// A key another program holds acts only while this window has the focus.
inline constexpr const char* kRefusedKeyTip =
    "另一个程序占用了此键：只有本窗口在前台时，按此键才起作用。";
inline constexpr Rgb kRefusedKeyColour{150, 150, 150};

// Pieces of a key-help label's text; a piece that names a key (from "F1" up to
// the next double space) carries its index, 0 for F1.
struct LabelPiece {
    std::string text;
    int key;  // -1: no key
};
std::vector<LabelPiece> keyHelpPieces(const std::string& labelText);

// Finding items by name.
inline constexpr const char* kFindTitle = "查找物品";
inline constexpr const char* kFindLabel = "物品名称：";
inline constexpr const char* kFindNextButton = "查找下一个";
inline constexpr const char* kFindAllButton = "全部选中";
inline constexpr const char* kFindMenuEntry = "查找物品…";
inline constexpr const char* kFindHint = "可用 * 和 ? 作通配符，英文字母不分大小写";
std::string foundText(std::size_t count);
// The row "查找下一个" selected, counted from 1 as the list numbers rows.
std::string foundRowText(std::size_t row);
inline constexpr const char* kNotFoundText = "没有找到";

// The progress window of a long load or save.
inline constexpr const char* kBusyTitle = "请稍候";
std::string readingProgressText(std::uint64_t done, std::uint64_t total);
std::string writingProgressText(std::uint64_t done, std::uint64_t total);
std::string matchingProgressText(std::uint64_t done, std::uint64_t total);

// 1234567 -> "1,234,567".
std::string groupedNumber(std::uint64_t value);

// ==== Rule files, the fields of records, finding by field ====================
// (kept together, to move as one)

// The level words of rule files, in MarkLevel order.
inline constexpr std::array<std::string_view, 5> kRuleLevelWords = {"极品", "贵重", "拾取", "显示",
                                                                    "隐藏"};
inline constexpr OpenDialogSettings kRulesDialog = {"按规则文件设置标记", "标记规则文件",
                                                    "*.rules"};
inline constexpr const char* kRulesMenuEntry = "按规则文件设置标记…";
inline constexpr const char* kRulesStepLabel = "按规则设置标记";
inline constexpr std::size_t kRuleCountsShown = 30;
// "第 3 行：未知的标记等级“最好”（……）"
std::string ruleErrorText(const RuleError& error);
Notice rulesRefusedNotice(const std::string& path, const RuleError& error);
Notice rulesUnreadableNotice(const std::string& path);
Notice rulesReportNotice(const RulesResult& result);

// The tool tip of a name cell: "$1 123  $2 长剑  $3 StdMode 5".
inline constexpr const char* kTipFieldSeparator = "  ";
inline constexpr const char* kTipEllipsis = "…";

// The find window's choice of field and operator.
inline constexpr const char* kNameFieldLabel = "名称";
inline constexpr const char* kFindFieldLabel = "字段：";
inline constexpr const char* kFindOperatorLabel = "条件：";
inline constexpr const char* kFindValueLabel = "值：";
struct FieldOperatorChoice {
    FieldOperator op;
    const char* label;
};
inline constexpr std::array<FieldOperatorChoice, 8> kFieldOperatorChoices = {{
    {FieldOperator::Contains, "包含"},
    {FieldOperator::Equal, "等于"},
    {FieldOperator::NotEqual, "不等于"},
    {FieldOperator::Greater, "大于"},
    {FieldOperator::Less, "小于"},
    {FieldOperator::GreaterOrEqual, "不小于"},
    {FieldOperator::LessOrEqual, "不大于"},
    {FieldOperator::Matches, "匹配"},
}};
inline constexpr const char* kFieldFindHint =
    "包含：可用 * 和 ? 作通配符；匹配：整个字段须符合（* 和 "
    "?）；大于、小于等按整数比较；英文字母不分大小写";
inline constexpr const char* kFindValueNotGbk = "查找的文字含有 GBK 编码无法表示的字符";

}  // namespace bestitem::texts
