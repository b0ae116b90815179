#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bestitem {

// The lines of a button's caption (UTF-8) in `width`, broken at runs of spaces
// only, as the platform's multi-line buttons break: the spaces before the first
// word take room too. A caption that does not fit breaks at its widest run of
// spaces where both halves fit, so that "     设置完毕     保  存" shows as
// "设置完毕" over "保  存" whatever the font; otherwise word by word. `widthOf`
// measures a text in the same units as `width`.
std::vector<std::string> captionLines(std::string_view caption, int width,
                                      const std::function<int(std::string_view)>& widthOf);

}  // namespace bestitem
