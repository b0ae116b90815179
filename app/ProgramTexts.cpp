#include "app/ProgramTexts.h"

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

std::string writingProgressText(std::uint64_t done, std::uint64_t total) {
    return "正在保存极品文件……\r\n文件大小：" + groupedNumber(total) + " 字节\r\n已写入：" +
           groupedNumber(done) + " 字节";
}

}  // namespace bestitem::texts
