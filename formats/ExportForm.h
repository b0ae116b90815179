#pragma once

// How an export was written, told from its bytes, and its reading as the
// GBK, CR LF, ";" export that the rest of the program knows (its twin).
//
// Today's exports (GBK, CR LF, ";") are read literally, byte for byte as the
// reader always did. Other forms are recognised as current tools write them:
// - UTF-8: the text is well-formed UTF-8 and either starts with a byte-order
//   mark or holds a three- or four-byte sequence (every Chinese character is
//   one); otherwise it is GBK. GBK text passes only by accident: of generated
//   GBK item exports (names of two to six characters drawn by a Zipf law over
//   GB2312's first level, some of the second level and symbols; see
//   ExportFormTest.GbkIsRarelyTakenForUtf8), 24 in 100,000 one-record files
//   were taken for UTF-8 (0.024 %), and none of 100,000 ten-record files.
// - LF line ends: the text holds no CR LF at all but some LF.
// - tabs: the first record holds a tab and no ";".
// - double-quoted fields: the first record holds a '"', every record reads as
//   CSV tools write it (a field that starts with '"' ends at its closing
//   quote, "" inside is one quote; a field that does not start with '"' holds
//   none) and every record's name field is quoted or empty.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/FileBytes.h"
#include "formats/TextBytes.h"
#include "items/ItemTable.h"
#include "items/LargeMemory.h"

namespace bestitem {

struct ExportForm {
    bool utf8 = false;
    bool byteOrderMark = false;
    bool lineFeeds = false;  // records end at LF
    bool tabs = false;
    bool quoted = false;

    bool literal() const { return !utf8 && !lineFeeds && !tabs && !quoted; }
    bool fieldsJoined() const { return tabs || quoted; }
    friend bool operator==(const ExportForm&, const ExportForm&) = default;
};

ExportForm detectExportForm(TextView text);

// Whether a text is UTF-8 by the rule above, and its GBK form without the
// byte-order mark (for a best-item file an editor saved in UTF-8).
bool isUtf8Text(TextView text);
std::string gbkFromUtf8Text(TextView text);

// What a reading in a recognised form found.
struct ExportFindings {
    ExportForm form;
    // Names holding characters GBK lacks, written with "?" in their place; the
    // first kNamesShown of them as the export spells them (UTF-8).
    static constexpr std::size_t kNamesShown = 10;
    std::size_t namesWithoutGbk = 0;
    std::vector<std::string> namesWithoutGbkShown;
};

// An export read in its form and written again as its twin: GBK, records
// ended by CR LF, fields joined by ";".
struct ConvertedExport {
    struct Record {
        std::size_t start, end, nameStart, nameEnd;
    };
    LargeBlock text;
    std::size_t size = 0;
    // Where fields were joined again (tabs, quotes), the places of the records
    // and names in the text, since a ";" inside a field would move the name.
    std::vector<Record> records;
    bool fieldsJoined = false;
    ExportFindings findings;
};

// The export as its twin, the form told again on the way (a text that starts
// like UTF-8 and turns out not to be is GBK); nothing when it is read literally.
// Throws std::bad_alloc when memory runs out.
std::optional<ConvertedExport> convertExport(TextView text);

// As convertExport, converting where the text stands when no record can grow
// (UTF-8, CR LF, ";"): the converted export then takes the file's memory, which
// spares a second block as big as the export. A text that turns out not to be
// UTF-8 part way is lost then: `file` is emptied and `readAgain` set.
std::optional<ConvertedExport> convertExportInPlace(FileBytes& file, bool& readAgain);

// As appendExportFile, for a converted export; the table keeps its text.
std::size_t appendConvertedExport(ItemTable& table, ConvertedExport converted,
                                  std::size_t rowLimit = static_cast<std::size_t>(-1),
                                  const ReadProgress& progress = {});

}  // namespace bestitem
