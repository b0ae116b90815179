/*
 * Hand-painted controls: a group box with a grey frame cut by a coloured caption, an owner-drawn
 * label built from help pieces with greyed words and arrows drawn as shapes, and the colours of a
 * path box.
 */
#include "win32/Labels.h"

#include <algorithm>
#include <string>

#include "formats/win32/WideText.h"
#include "win32/Dpi.h"
#include "win32/Look.h"

namespace bestitem::win32 {
namespace {

// An arrow up or down in the middle of its cell, as tall as the font's capitals.
void drawArrow(HDC dc, const RECT& cell, int ascent, bool up, COLORREF colour) {
    const int middle = (cell.left + cell.right) / 2;
    // The head's half-width is half the cell minus one, but never below 2.
    const int half = std::max<int>(2, (cell.right - cell.left) / 2 - 1);
    // The arrow is three quarters of the ascent tall, centred in the cell. With ascent 16 and a
    // cell 20 tall, it spans 4 to 16.
    const int top = (cell.top + cell.bottom - ascent * 3 / 4) / 2;
    const int bottom = top + ascent * 3 / 4;
    const int thickness = std::max(1, ascent / 8);
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = ::CreateSolidBrush(colour);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    const int tip = up ? top : bottom;
    // The head's base lies half+1 from the tip; the shaft fills the rest of the height, at least 1
    // pixel thick.
    const int base = up ? top + half + 1 : bottom - half - 1;
    const POINT head[] = {{middle, tip}, {middle - half, base}, {middle + half, base}};
    ::Polygon(dc, head, 3);
    RECT shaft{middle - thickness / 2, up ? base : top, middle - thickness / 2 + thickness,
               up ? bottom : base};
    ::FillRect(dc, &shaft, brush);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

}  // namespace

void paintGroupBox(HWND box, const layout::ControlLayout& place, HFONT font, int dpi) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(box, &paint);
    RECT area{};
    ::GetClientRect(box, &area);
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // The frame in the skin's grey, the caption in its own colour over a gap.
    HPEN frame = ::CreatePen(PS_SOLID, 1, colourOf(layout::kGroupFrame));
    HGDIOBJ oldPen = ::SelectObject(dc, frame);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, metrics.tmHeight / 2, area.right, area.bottom);
    const std::wstring caption = widen(place.text);
    const int gap = scaled(8, dpi);
    RECT captionArea{gap, 0, area.right - gap, metrics.tmHeight};
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionArea,
                DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    // The measured area, widened by 4 pixels and filled with the face colour, cuts the gap in the
    // frame; the text then sits 2 pixels in. place.colour must hold a colour, since it is
    // dereferenced.
    captionArea.right += 4;
    ::FillRect(dc, &captionArea, ::GetSysColorBrush(COLOR_BTNFACE));
    captionArea.left += 2;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colourOf(*place.colour));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &captionArea,
                DT_LEFT | DT_SINGLELINE);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(frame);
    ::EndPaint(box, &paint);
}

void drawLabelText(const DRAWITEMSTRUCT& item, HFONT font, const KeyHelp& help,
                   const layout::Rgb& labelColour) {
    RECT area = item.rcItem;
    ::FillRect(item.hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = ::SelectObject(item.hDC, font);
    ::SetBkMode(item.hDC, TRANSPARENT);
    // Piece by piece: the words of a key another program holds are grey.
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(item.hDC, &metrics);
    for (const KeyHelpPiece& piece : help.pieces) {
        const COLORREF colour = colourOf(piece.greyed ? layout::kRefusedKeyColour : labelColour);
        ::SetTextColor(item.hDC, colour);
        const std::wstring text = widen(piece.text);
        // Runs of text, and the arrows ↑ ↓ drawn in their place: fonts that
        // have them draw them faint and small at 96 DPI.
        for (std::size_t start = 0; start < text.size();) {
            // Each arrow takes the font's advance for its glyph as its cell and is drawn there as
            // a shape.
            if (text[start] == L'\u2191' || text[start] == L'\u2193') {
                SIZE advance{};
                ::GetTextExtentPoint32W(item.hDC, &text[start], 1, &advance);
                RECT cell{area.left, area.top, area.left + advance.cx, area.bottom};
                drawArrow(item.hDC, cell, metrics.tmAscent, text[start] == L'\u2191', colour);
                area.left += advance.cx;
                ++start;
                continue;
            }
            const std::size_t end = text.find_first_of(L"\u2191\u2193", start);
            const int length =
                static_cast<int>((end == std::wstring::npos ? text.size() : end) - start);
            // Each run is measured and drawn separately, and area.left moves right by its width,
            // so all pieces follow on one line. DT_NOPREFIX draws & literally.
            RECT measured = area;
            ::DrawTextW(item.hDC, &text[start], length, &measured,
                        DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            ::DrawTextW(item.hDC, &text[start], length, &area,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            area.left += measured.right - measured.left;
            start += static_cast<std::size_t>(length);
        }
    }
    ::SelectObject(item.hDC, oldFont);
}

HBRUSH colourPathBox(HDC dc) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::SetBkColor(dc, RGB(255, 255, 255));
    // A stock brush, shared by the system and not the caller's to delete.
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

}  // namespace bestitem::win32
