#include "win32/HeaderPictures.h"

#include <array>

#include "win32/Look.h"

namespace bestitem::win32 {
namespace {

COLORREF darker(const layout::Rgb& rgb) {
    return RGB(rgb.red * 100 / 140, rgb.green * 100 / 140, rgb.blue * 100 / 140);
}

// One picture on a magenta background that the image list takes as transparent.
HBITMAP drawPicture(HDC screen, const layout::Rgb* cloth) {
    constexpr COLORREF kTransparent = RGB(255, 0, 255);
    HDC canvas = ::CreateCompatibleDC(screen);
    HBITMAP picture =
        ::CreateCompatibleBitmap(screen, layout::kHeaderPictureWidth, layout::kHeaderPictureHeight);
    HGDIOBJ old = ::SelectObject(canvas, picture);
    const RECT all{0, 0, layout::kHeaderPictureWidth, layout::kHeaderPictureHeight};
    HBRUSH background = ::CreateSolidBrush(kTransparent);
    ::FillRect(canvas, &all, background);
    ::DeleteObject(background);
    if (cloth != nullptr) {
        HPEN pole = ::CreatePen(PS_SOLID, 1, colourOf(layout::kFlagPole));
        HGDIOBJ oldPen = ::SelectObject(canvas, pole);
        ::MoveToEx(canvas, layout::kFlagPoleTop.x, layout::kFlagPoleTop.y, nullptr);
        ::LineTo(canvas, layout::kFlagPoleBottom.x, layout::kFlagPoleBottom.y + 1);
        HPEN edge = ::CreatePen(PS_SOLID, 1, darker(*cloth));
        HBRUSH fill = ::CreateSolidBrush(colourOf(*cloth));
        ::SelectObject(canvas, edge);
        HGDIOBJ oldBrush = ::SelectObject(canvas, fill);
        std::array<POINT, layout::kFlagCloth.size()> points{};
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i] = POINT{layout::kFlagCloth[i].x, layout::kFlagCloth[i].y};
        }
        ::Polygon(canvas, points.data(), static_cast<int>(points.size()));
        ::SelectObject(canvas, oldBrush);
        ::SelectObject(canvas, oldPen);
        ::DeleteObject(fill);
        ::DeleteObject(edge);
        ::DeleteObject(pole);
    }
    ::SelectObject(canvas, old);
    ::DeleteDC(canvas);
    return picture;
}

}  // namespace

HIMAGELIST createHeaderPictures() {
    HIMAGELIST pictures = ::ImageList_Create(
        layout::kHeaderPictureWidth, layout::kHeaderPictureHeight, ILC_COLOR24 | ILC_MASK, 6, 0);
    HDC screen = ::GetDC(nullptr);
    for (int index = 0; index < 6; ++index) {
        const layout::Rgb* cloth =
            index == 0 ? nullptr : &layout::kFlagColours[static_cast<std::size_t>(index - 1)];
        HBITMAP picture = drawPicture(screen, cloth);
        ::ImageList_AddMasked(pictures, picture, RGB(255, 0, 255));
        ::DeleteObject(picture);
    }
    ::ReleaseDC(nullptr, screen);
    return pictures;
}

}  // namespace bestitem::win32
