#pragma once

#include "app/KeyBindings.h"
#include "formats/TextBytes.h"

namespace bestitem {

// What the program keeps between events. The export's text, records and names
// live only while a load runs: after it, nobody reads them, and keeping them
// would hold a big export's whole size for nothing.
struct ProgramState {
    TextBytes chosenPath;
    KeyBindingTable keys;
};

}  // namespace bestitem
