#pragma once

class QApplication;

namespace bestitem {

// The font every control uses unless it sets its own: a CJK face so that the
// Chinese texts render, at the size the fixed layout was drawn for. And Qt's own
// texts (the buttons of the standard dialogs) in Simplified Chinese, whatever the
// system's language, since every text of the program is Chinese.
void applyProgramLook(QApplication& application);

}  // namespace bestitem
