#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "app/WindowLayout.h"

namespace bestitem {

// A program text (UTF-8, "\r\n" line breaks) as Qt shows it.
inline QString uiText(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

inline QColor qtColour(const layout::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace bestitem
