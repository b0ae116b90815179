#include "app/ProgramTexts.h"

#include "app/KeyBindings.h"
#include "app/MarksImport.h"

namespace bestitem::texts {

std::string groupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

Notice savedNotice() {
    return {NoticeKind::Information, "保存成功：",
            "客户端极品文件保存成功！\r\n您可将极品文件复制到客户端使用，人物在线需小退！"};
}

std::string reasonText(const WriteResult& result) {
    switch (result.failure) {
        case WriteFailure::None:
            return {};
        case WriteFailure::NoSuchFolder:
            return "文件夹不存在";
        case WriteFailure::NoPermission:
            return "没有写入权限";
        case WriteFailure::DiskFull:
            return "磁盘空间不足";
        case WriteFailure::ReadOnlyDisk:
            return "磁盘为只读";
        case WriteFailure::TargetIsFolder:
            return "该路径是一个文件夹";
        case WriteFailure::NotRegularFile:
            return "该路径不是普通文件（而是设备、管道或套接字），不能写入";
        case WriteFailure::InUse:
            return "文件正被其他程序使用";
        case WriteFailure::Other:
            break;
    }
    return "写入出错（错误代码 " + std::to_string(result.platformCode) + "）";
}

namespace {

std::string failureText(const std::string& path, const std::string& reason, const char* aftermath) {
    return "客户端极品文件保存失败！\r\n文件：" + path + "\r\n原因：" + reason + "\r\n" + aftermath;
}

}  // namespace

Notice saveFailedNotice(const std::string& path, const WriteResult& result) {
    const char* aftermath = result.targetTouched ? "原有文件可能已损坏，请检查后重新保存。"
                            : result.targetExisted ? "原有文件未被改动。"
                                                   : "没有写入任何文件。";
    return {NoticeKind::Error, "保存失败：", failureText(path, reasonText(result), aftermath)};
}

Notice saveOutOfMemoryNotice(const std::string& path) {
    return {NoticeKind::Error, "保存失败：",
            failureText(path, "内存不足", "没有写入任何文件，原有文件未被改动。")};
}

Notice loadTooLargeNotice(const std::string& path) {
    return {NoticeKind::Error, "载入失败：",
            "物品文件太大，内存不足以载入。\r\n文件：" + path + "\r\n物品列表没有改变。"};
}

std::string readingProgressText(std::uint64_t done, std::uint64_t total) {
    return "正在读取物品文件……\r\n文件大小：" + groupedNumber(total) + " 字节\r\n已读取：" +
           groupedNumber(done) + " 字节";
}

std::string matchingProgressText(std::uint64_t done, std::uint64_t total) {
    return "正在按名称对照物品……\r\n文件大小：" + groupedNumber(total) + " 字节\r\n已对照：" +
           groupedNumber(done) + " 字节";
}

std::string writingProgressText(std::uint64_t done, std::uint64_t total) {
    return "正在保存极品文件……\r\n文件大小：" + groupedNumber(total) + " 字节\r\n已写入：" +
           groupedNumber(done) + " 字节";
}

Notice importReportNotice(ImportResult& result) {
    std::string text = "已导入极品文件中的标记。\r\n\r\n";
    if (result.rowsAppended > 0) {
        text += "列表原为空：按文件中的名称新建了 " + groupedNumber(result.rowsAppended) +
                " 个物品，并带上了文件中的标记。\r\n";
    } else {
        text += "列表中有 " + groupedNumber(result.rowsMarked) + " 个物品取得了文件中的标记。\r\n";
        text += "文件中有 " + groupedNumber(result.linesNotInList) + " 个名称不在列表中";
        text += result.linesNotInList > 0 ? "（见下）。\r\n" : "。\r\n";
        text += "列表中有 " + groupedNumber(result.rowsNotInFile.size()) + " 个物品不在文件中";
        text +=
            !result.rowsNotInFile.empty() ? "，已将它们选中，可直接按 F1～F4 设置。\r\n" : "。\r\n";
    }
    text += "文件中有 " + groupedNumber(result.linesUnreadable) + " 行无法识别";
    if (result.linesUnreadable > 0) {
        text += "（第 ";
        for (std::size_t i = 0; i < result.firstUnreadableLines.size(); ++i) {
            if (i > 0) {
                text += "、";
            }
            text += groupedNumber(result.firstUnreadableLines[i]);
        }
        text += result.linesUnreadable > result.firstUnreadableLines.size() ? " 行等）" : " 行）";
    }
    text += "。";
    Notice notice{NoticeKind::Information, "导入完成：", text};
    if (result.linesNotInList > 0) {
        notice.gbkNames = std::move(result.namesNotInList);
        notice.namesShown = kMissingNamesShown;
        notice.text += "\r\n\r\n不在列表中的名称";
        notice.text += result.linesNotInList > kMissingNamesShown ? "（前 20 个）：" : "：";
        notice.namesHeading = "不在列表中的全部名称（可复制）：";
    }
    return notice;
}

Notice importUnreadableNotice(const std::string& path) {
    return {NoticeKind::Error, "导入失败：",
            "无法读取极品文件（文件不存在、是文件夹，或正被其他程序使用）。\r\n文件：" + path +
                "\r\n物品列表没有改变。"};
}

Notice importTooLargeNotice(const std::string& path) {
    return {NoticeKind::Error, "导入失败：",
            "极品文件太大，内存不足以导入。\r\n文件：" + path + "\r\n物品列表没有改变。"};
}

std::string keyStepLabel(int key) {
    std::string label = "F";
    label += std::to_string(key + 1);
    label += ' ';
    label += kKeyCaptionWords[static_cast<std::size_t>(key)];
    return label;
}

std::string undoMenuEntry(const std::string* stepLabel) {
    return stepLabel != nullptr ? "撤销 " + *stepLabel : "撤销";
}

std::string redoMenuEntry(const std::string* stepLabel) {
    return stepLabel != nullptr ? "重做 " + *stepLabel : "重做";
}

std::string caption(std::size_t rows, bool unsavedMarks) {
    std::string text = kCaptionTitle;
    if (rows == 0 && !unsavedMarks) {
        return text + kCaptionTagline;
    }
    text += "  —  共 " + groupedNumber(rows) + " 个物品";
    if (unsavedMarks) {
        text += "（未保存）";
    }
    return text;
}

std::vector<LabelPiece> keyHelpPieces(const std::string& labelText) {
    std::vector<LabelPiece> pieces;
    std::size_t position = 0;
    while (position < labelText.size()) {
        std::size_t keyStart = labelText.find('F', position);
        while (keyStart != std::string::npos &&
               (keyStart + 1 >= labelText.size() || labelText[keyStart + 1] < '1' ||
                labelText[keyStart + 1] > '9')) {
            keyStart = labelText.find('F', keyStart + 1);
        }
        if (keyStart == std::string::npos) {
            pieces.push_back({labelText.substr(position), -1});
            break;
        }
        if (keyStart > position) {
            pieces.push_back({labelText.substr(position, keyStart - position), -1});
        }
        std::size_t keyEnd = labelText.find("  ", keyStart);
        if (keyEnd == std::string::npos) {
            keyEnd = labelText.size();
        }
        pieces.push_back(
            {labelText.substr(keyStart, keyEnd - keyStart), labelText[keyStart + 1] - '1'});
        position = keyEnd;
    }
    return pieces;
}

std::string foundText(std::size_t count) {
    return "找到 " + groupedNumber(count) + " 个物品";
}

std::string foundRowText(std::size_t row) {
    return "已选中第 " + groupedNumber(row + 1) + " 行";
}

}  // namespace bestitem::texts

// ---------------------------------------------------------------------------
// Recovery copy of unsaved marks.

#include <cstdio>

#include "formats/LocalDate.h"

namespace bestitem::texts {

std::string recoveryQuestion(std::size_t rows, std::size_t markedRows,
                             const LocalDateTime& savedAt) {
    char moment[40];
    std::snprintf(moment, sizeof(moment), "%04d-%02d-%02d %02d:%02d", savedAt.date.year,
                  savedAt.date.month, savedAt.date.day, savedAt.hour, savedAt.minute);
    return "上次关闭时有未保存的标记（共 " + groupedNumber(rows) + " 个物品，" +
           groupedNumber(markedRows) + " 个有标记，保存于 " + moment + "）。是否恢复？";
}

std::string recoveryCopySetAsideText(const std::string& keptPath) {
    return "恢复副本无法读取，已另存为 " + keptPath;
}

std::string recoveryCopyUnreadableText(const std::string& path) {
    return "恢复副本无法读取，也无法移到一旁：" + path;
}

}  // namespace bestitem::texts
