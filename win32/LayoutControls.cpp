/*
 * Builds the main window's controls from the static table layout::kControls, one Win32 window per
 * entry in table order, and records each in two maps: controls_ from ControlId to window, and
 * layouts_ from window back to its table entry. A control's rectangle is its design place scaled
 * for the DPI, then moved or stretched by how far the client area differs from the scaled design
 * size. place and applyDpi reapply that rule after a resize or a DPI change. The ReportList entry
 * becomes an ItemListView rather than a plain window. The two key-help labels get tool tips whose
 * text answerTip fetches on demand, and drawLabel paints the owner-drawn labels.
 */
#include "win32/LayoutControls.h"

#include <commctrl.h>

#include <string>

#include "app/EventLog.h"
#include "formats/win32/WideText.h"
#include "win32/Dpi.h"
#include "win32/Labels.h"
#include "win32/Skin.h"

namespace bestitem::win32 {
namespace {

// Gives "left top width height", the form logPlaces writes for each rectangle.
std::string placeText(const RECT& place) {
    return std::to_string(place.left) + " " + std::to_string(place.top) + " " +
           std::to_string(place.right - place.left) + " " +
           std::to_string(place.bottom - place.top);
}

// A control of the layout, skinned, at `at`; the list view is not made here.
HWND createLayoutControl(HWND parent, HINSTANCE instance, const layout::ControlLayout& place,
                         int id, const RECT& at) {
    // The control id travels in the HMENU argument, as Win32 requires for child windows.
    auto create = [&](const wchar_t* windowClass, const std::string& caption, DWORD style) {
        return ::CreateWindowExW(0, windowClass, widen(caption).c_str(), WS_CHILD | style, at.left,
                                 at.top, at.right - at.left, at.bottom - at.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                 nullptr);
    };
    // Any kind not handled here, ReportList included, falls out of the switch and gets nullptr.
    switch (place.kind) {
        case layout::ControlKind::TransparentLabel:
            // Notify: the tooltip of a refused key needs the mouse over the label.
            return create(WC_STATICW, place.text, WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY);
        // A disabled edit sends WM_CTLCOLORSTATIC rather than WM_CTLCOLOREDIT, so its colours come
        // from colourPathBox in the main window.
        case layout::ControlKind::PathBox: {
            HWND box = create(WC_EDITW, place.text,
                              WS_VISIBLE | WS_DISABLED | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT);
            skinEditBox(box);
            return box;
        }
        case layout::ControlKind::PushButton: {
            HWND button = create(WC_BUTTONW, place.text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
            skinButton(button);
            return button;
        }
        case layout::ControlKind::HiddenLabel:
            // Created, never shown; its window text is its name, as the hook finds it.
            return create(WC_STATICW, place.name, 0);
        // WS_CLIPCHILDREN keeps the box's own painting off the labels placed inside it.
        case layout::ControlKind::GroupBox:
            return create(WC_BUTTONW, place.text, WS_VISIBLE | BS_GROUPBOX | WS_CLIPCHILDREN);
        case layout::ControlKind::ReportList:
            break;
    }
    return nullptr;
}

// Where a control goes in a client area of this size at this DPI: as drawn,
// moved or stretched with the edges it keeps to.
RECT placeInClient(const layout::ControlLayout& place, const RECT& client, int dpi) {
    // For example, if the client area is 40 pixels wider than the scaled design width,
    // resizedPlace is given a width change of 40 and a height change computed the same way.
    const RECT at = scaled(place.place, dpi);
    const layout::Rect resized =
        layout::resizedPlace(place, {at.left, at.top, at.right - at.left, at.bottom - at.top},
                             client.right - scaled(layout::kClientWidth, dpi),
                             client.bottom - scaled(layout::kClientHeight, dpi));
    return {resized.left, resized.top, resized.left + resized.width, resized.top + resized.height};
}

// The tool tips over these labels; their texts are asked for with TTN_GETDISPINFO.
HWND createLabelTips(HWND window, HINSTANCE instance, std::initializer_list<HWND> labels) {
    // TTS_NOPREFIX shows an ampersand in the tip as written instead of treating it as a mnemonic.
    HWND tips =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
    ::SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 360);
    for (HWND label : labels) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // With TTF_IDISHWND, uId is the label's own window. TTF_SUBCLASS lets the tip see the
        // mouse moving over the label without the main window relaying it.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(label);
        // The text is asked for each time with TTN_GETDISPINFOW, so it can follow the program's
        // current key status.
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return tips;
}

}  // namespace

// Ids start at 100 and go up by one per table entry, the report list included. A control's parent
// must come before it in kControls, or controls_.at throws.
void LayoutControls::create(HWND window, HINSTANCE instance, HFONT font, int dpi, Program& program,
                            SUBCLASSPROC subclass, DWORD_PTR self) {
    constexpr int kFirstControlId = 100;
    window_ = window;
    int id = kFirstControlId;
    for (const layout::ControlLayout& place : layout::kControls) {
        HWND parent = place.parent ? controls_.at(*place.parent) : window_;
        const RECT at = placeOf(place, dpi);
        HWND control = createLayoutControl(parent, instance, place, id, at);
        // createLayoutControl returns nullptr for this kind; the list view made here stands in as
        // the control that gets recorded.
        if (place.kind == layout::ControlKind::ReportList) {
            // Both callbacks hold program by reference, so the Program must stay alive as long as
            // the list does.
            list_ = std::make_unique<ItemListView>(
                parent, id, at, program.table(), font, dpi,
                [&program](std::size_t row) { return program.nameTip(row); },
                [this] {
                    if (eventLogIsOn()) {
                        logEvent("selection " + std::to_string(list_->selectedCount()));
                    }
                });
            list_->showList(
                program.listColumns(), program.listOrder(),
                [&program](int column) { return program.columnTitle(column); },
                [&program](int column) { return program.columnWidth(column); },
                [&program](int column, int width) { program.columnResized(column, width); });
            control = list_->handle();
        }
        // Subclassing these sends their messages to `subclass`, which paints the group boxes and
        // passes on the WM_DRAWITEM of labels placed inside them.
        if (place.kind == layout::ControlKind::HiddenLabel ||
            place.kind == layout::ControlKind::GroupBox) {
            ::SetWindowSubclass(control, subclass, 0, self);
        }
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The stored pointer points into kControls, so it stays valid for the life of the table.
        layouts_[control] = &place;
        controls_[place.id] = control;
        ++id;
    }
    tips_ = createLabelTips(window_, instance,
                            {controls_.at(layout::ControlId::SelectedKeysHelp),
                             controls_.at(layout::ControlId::AllKeysHelp)});
}

// Returns nullptr rather than throwing, because messages can arrive while create has recorded only
// some controls.
HWND LayoutControls::find(layout::ControlId id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

const layout::ControlLayout* LayoutControls::layoutOf(HWND control) const {
    const auto found = layouts_.find(control);
    return found != layouts_.end() ? found->second : nullptr;
}

RECT LayoutControls::placeOf(const layout::ControlLayout& control, int dpi) const {
    RECT client{};
    ::GetClientRect(window_, &client);
    return placeInClient(control, client, dpi);
}

void LayoutControls::place(int dpi) {
    // WM_SIZE can come before or during create; until every entry is recorded, nothing is moved.
    if (controls_.size() != layout::kControls.size()) {
        return;  // still being made
    }
    for (const layout::ControlLayout& place : layout::kControls) {
        const RECT at = placeOf(place, dpi);
        // Controls with a parent are left where create put them. The list is still placed, even
        // when it sits inside another control.
        if (place.kind == layout::ControlKind::ReportList) {
            list_->place(at);
        } else if (!place.parent) {
            ::SetWindowPos(controls_.at(place.id), nullptr, at.left, at.top, at.right - at.left,
                           at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ::InvalidateRect(window_, nullptr, TRUE);
}

// Unlike place, this moves the controls that have a parent as well, since every scaled place
// changes with the DPI.
void LayoutControls::applyDpi(HFONT font, int dpi) {
    for (const layout::ControlLayout& place : layout::kControls) {
        HWND control = controls_.at(place.id);
        const RECT at = placeOf(place, dpi);
        if (place.kind == layout::ControlKind::ReportList) {
            list_->setDpi(dpi, font, at);
            continue;
        }
        ::SetWindowPos(control, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ::InvalidateRect(window_, nullptr, TRUE);
}

bool LayoutControls::answerTip(NMHDR& header, const Program& program) {
    // Any other notification is left to the caller.
    if (header.hwndFrom != tips_ || header.code != TTN_GETDISPINFOW) {
        return false;
    }
    const layout::ControlLayout* label = layoutOf(reinterpret_cast<HWND>(header.idFrom));
    // tipText_ is a member because the tip reads lpszText after this returns, so a local string
    // would already be gone. A window missing from layouts_ gets an empty tip.
    tipText_ = label != nullptr ? widen(program.keyHelp(label->id).tooltip) : std::wstring();
    reinterpret_cast<NMTTDISPINFOW&>(header).lpszText = tipText_.data();
    return true;
}

void LayoutControls::drawLabel(const DRAWITEMSTRUCT& item, HFONT font,
                               const Program& program) const {
    const layout::ControlLayout* place = layoutOf(item.hwndItem);
    if (place == nullptr) {
        return;
    }
    // Only the two key-help labels take their pieces from the program. Every other label is drawn
    // as one piece of its layout text, not greyed, with no tooltip text.
    const bool keyHelp = place->id == layout::ControlId::SelectedKeysHelp ||
                         place->id == layout::ControlId::AllKeysHelp;
    // Assumes that every owner-drawn label's layout entry has a colour.
    drawLabelText(item, font,
                  keyHelp ? program.keyHelp(place->id) : KeyHelp{{{place->text, false}}, {}},
                  *place->colour);
}

void LayoutControls::logPlaces() const {
    if (!eventLogIsOn()) {
        return;
    }
    // The window frame and the client origin are both in screen coordinates.
    RECT frame{};
    ::GetWindowRect(window_, &frame);
    POINT origin{0, 0};
    ::ClientToScreen(window_, &origin);
    logEvent("window " + placeText(frame) + " client " + std::to_string(origin.x) + " " +
             std::to_string(origin.y));
    // controls_ is a std::map, so controls are logged in ControlId order.
    for (const auto& [id, control] : controls_) {
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
        // The RECT is treated as its two corner POINTs, so MapWindowPoints converts it from screen
        // to main-client coordinates.
        logEvent("control " + std::string(layout::control(id).name) + " " + placeText(place));
    }
}

}  // namespace bestitem::win32
