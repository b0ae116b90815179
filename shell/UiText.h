#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "app/WindowLayout.h"
#include "formats/CodePage.h"

namespace bestitem {

// A program text (UTF-8, "\r\n" line breaks) as Qt shows it.
inline QString uiText(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// GBK bytes of the table as Qt shows them, through the program's one decoder.
inline QString gbkText(std::string_view gbk) {
    const std::u16string text = decodeGbkUtf16(gbk);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor qtColour(const layout::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace bestitem
