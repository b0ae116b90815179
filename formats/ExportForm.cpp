/*
 * Judges an export's form: UTF-8 or GBK, byte-order mark, LF or CR LF records, tab or ";"
 * separators, and quoting. It then builds a GBK twin of the export with CR LF record ends, which
 * the table keeps as its text. formOf judges the form mostly from the first record. convertAs
 * writes the twin either in one pass or, when the form's fieldsJoined() is true, field by field
 * through TwinWriter, recording where each record and its name lie. Text taken for UTF-8 that
 * proves malformed, or that is unmarked and has no byte of 0xE0 or above, is judged again as GBK.
 * appendConvertedExport then fills the table from the twin.
 */
#include "formats/ExportForm.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "formats/CodePage.h"
#include "formats/ExportReader.h"
#include "formats/Utf8ToGbk.h"

namespace bestitem {
namespace {

constexpr TextView kByteOrderMark = "\xEF\xBB\xBF";
// Progress is reported every 65536 records.
constexpr std::size_t kRecordsBetweenReports = std::size_t{1} << 16;
// The converter writes 32 bytes at a time.
constexpr std::size_t kConversionSlack = 32;

std::size_t firstHighByte(TextView text) {
    const auto found = std::find_if(text.begin(), text.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    return static_cast<std::size_t>(found - text.begin());
}

// Bytes of 0xE0 and above begin UTF-8 sequences of three or more bytes. Unmarked text whose high
// bytes form only two-byte sequences is not taken for UTF-8.
bool holdsLongSequence(TextView text) {
    return std::any_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0xE0; });
}

// formOf sets byteOrderMark only for UTF-8, so GBK text that starts with the same bytes keeps them
// in its body.
TextView bodyOf(TextView text, const ExportForm& form) {
    return form.byteOrderMark ? text.substr(kByteOrderMark.size()) : text;
}

// The records of a body split at its line end, as splitText splits: no last
// empty record.
template <class Visit>
void forEachLine(TextView body, bool lineFeeds, Visit&& visit) {
    // Without lineFeeds only CR LF ends a record, so a lone LF stays inside one. For example
    // "a\r\nb\r\n" gives "a" and "b" and no third, empty record.
    const TextView end = lineFeeds ? TextView("\n") : TextView("\r\n");
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t found = body.find(end, start);
        if (found == TextView::npos) {
            visit(body.substr(start));
            return;
        }
        visit(body.substr(start, found - start));
        start = found + end.size();
    }
}

// The fields of a record as CSV tools write them, each with whether it was
// quoted; false when the record breaks the rules.
bool quotedFields(TextView record, char separator, std::vector<TextView>& fields,
                  std::vector<bool>& quoted) {
    // A quoted field runs to a quote that is not doubled, and only the end of the record or the
    // separator may follow it. An unquoted field may hold no quote. An empty record gives one
    // empty unquoted field. For example `1;"a""b";x` split at ";" gives `1`, `"a""b"` (quoted,
    // quotes kept) and `x`.
    fields.clear();
    quoted.clear();
    std::size_t at = 0;
    for (;;) {
        if (at < record.size() && record[at] == '"') {
            const std::size_t start = at;
            ++at;
            for (;;) {
                const std::size_t close = record.find('"', at);
                if (close == TextView::npos) {
                    return false;
                }
                // A doubled quote is an escaped quote inside the field, so the search for the
                // closing quote continues after it.
                if (close + 1 < record.size() && record[close + 1] == '"') {
                    at = close + 2;
                    continue;
                }
                at = close + 1;
                break;
            }
            fields.push_back(record.substr(start, at - start));
            quoted.push_back(true);
            if (at == record.size()) {
                return true;
            }
            if (record[at] != separator) {
                return false;
            }
        } else {
            const std::size_t end = std::min(record.find(separator, at), record.size());
            const TextView field = record.substr(at, end - at);
            if (field.find('"') != TextView::npos) {
                return false;
            }
            fields.push_back(field);
            quoted.push_back(false);
            if (end == record.size()) {
                return true;
            }
            at = end;
        }
        // A separator that is the record's last byte yields a final empty field, so "a;" gives "a"
        // and "".
        ++at;  // the separator
        if (at == record.size()) {
            fields.push_back({});
            quoted.push_back(false);
            return true;
        }
    }
}

// Every non-empty record must split by the rules. A record with two or more fields must also have
// its second field, which becomes the twin's name, either quoted or empty.
bool quotedConsistently(TextView body, bool lineFeeds, char separator) {
    bool consistent = true;
    std::vector<TextView> fields;
    std::vector<bool> quoted;
    forEachLine(body, lineFeeds, [&](TextView record) {
        // After the first failing record the rest are passed over, and empty records are never
        // judged.
        if (!consistent || record.empty()) {
            return;
        }
        consistent = quotedFields(record, separator, fields, quoted) &&
                     (fields.size() < 2 || quoted[1] || fields[1].empty());
    });
    return consistent;
}

// Writes the twin's bytes of one field or piece of a record.
class TwinWriter {
public:
    // out must point into a buffer the caller sized for the whole twin, slack included.
    TwinWriter(char* out, bool utf8) : out_(out), begin_(out), utf8_(utf8) {}

    std::size_t offset() const { return static_cast<std::size_t>(out_ - begin_); }
    bool wellFormed() const { return wellFormed_; }
    bool longSequence() const { return longSequence_; }
    // Returns the number of characters written as "?".
    std::size_t write(TextView bytes) {
        // GBK fields are copied unchanged and report no replacement.
        if (!utf8_) {
            std::memcpy(out_, bytes.data(), bytes.size());
            out_ += bytes.size();
            return 0;
        }
        const Utf8Conversion conversion = convertUtf8ToGbk(bytes, out_);
        out_ = conversion.end;
        // Well-formedness and long sequences are gathered over every write, so one malformed field
        // fails the whole twin.
        wellFormed_ = wellFormed_ && conversion.wellFormed;
        longSequence_ = longSequence_ || conversion.longSequence;
        return conversion.replacements.size();
    }
    // A quoted field without its quotes, "" as one quote.
    std::size_t writeUnquoted(TextView field) {
        std::size_t replaced = 0;
        // The quotes are stripped, then each "" is written as its first quote only: `"a""b"`
        // writes `a"` and then `b`. Cutting only at ASCII quotes never splits a UTF-8 sequence
        // between writes.
        TextView inside = field.substr(1, field.size() - 2);
        for (std::size_t quote; (quote = inside.find("\"\"")) != TextView::npos;) {
            replaced += write(inside.substr(0, quote + 1));
            inside.remove_prefix(quote + 2);
        }
        return replaced + write(inside);
    }
    void put(char byte) { *out_++ = byte; }

private:
    char* out_;
    char* begin_;
    bool utf8_;
    bool wellFormed_ = true;
    bool longSequence_ = false;
};

}  // namespace

bool isUtf8Text(TextView text) {
    // Text made only of ASCII counts as UTF-8 only when marked. Bytes before the first high byte
    // are ASCII, so validation starts there.
    const bool marked = text.starts_with(kByteOrderMark);
    const TextView body = marked ? text.substr(kByteOrderMark.size()) : text;
    const std::size_t high = firstHighByte(body);
    if (high == body.size()) {
        return marked;
    }
    // Unmarked text must also hold a long sequence. This is the same rule convertAs applies after
    // converting.
    return isValidUtf8(body.substr(high)) && (marked || holdsLongSequence(body.substr(high)));
}

std::string gbkFromUtf8Text(TextView text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // No character grows when converted, and the slack covers the converter writing 32 bytes at a
    // time. The result is then cut back to the bytes actually written.
    std::string gbk(text.size() + kConversionSlack, '\0');
    const Utf8Conversion conversion = convertUtf8ToGbk(text, gbk.data());
    gbk.resize(static_cast<std::size_t>(conversion.end - gbk.data()));
    return gbk;
}

namespace {

// The form but for the encoding, which is given.
ExportForm formOf(TextView text, bool utf8) {
    ExportForm form;
    form.utf8 = utf8;
    // The mark is recognised only when the encoding is UTF-8.
    form.byteOrderMark = utf8 && text.starts_with(kByteOrderMark);
    const TextView body = bodyOf(text, form);
    // Records end at LF only when no CR LF appears anywhere and some LF does. A text with no line
    // break at all counts as CR LF.
    form.lineFeeds = body.find("\r\n") == TextView::npos && body.find('\n') != TextView::npos;
    const TextView firstRecord = body.substr(0, body.find(form.lineFeeds ? "\n" : "\r\n"));
    // A first record holding both a tab and ";" is split at ";".
    form.tabs = firstRecord.find('\t') != TextView::npos && firstRecord.find(';') == TextView::npos;
    // Quoting is judged over every record, using the separator just chosen, but only when the
    // first record holds a quote.
    form.quoted = firstRecord.find('"') != TextView::npos &&
                  quotedConsistently(body, form.lineFeeds, form.tabs ? '\t' : ';');
    return form;
}

// Whether the text may be UTF-8, judged on its start: the conversion checks
// the rest as it goes, so that a big export is read once.
constexpr std::size_t kJudgedBytes = std::size_t{1} << 20;

// Unlike isUtf8Text, which reads the whole text, this judges at most 1 MiB, counted from the first
// high byte.
bool mayBeUtf8(TextView text) {
    if (text.starts_with(kByteOrderMark)) {
        return true;
    }
    const std::size_t high = firstHighByte(text);
    if (high == text.size()) {
        return false;
    }
    TextView start = text.substr(high, kJudgedBytes);
    // The cut applies only when the window ends before the text does. Cutting back to just after
    // the last ASCII byte keeps a sequence split by the window's end from being judged invalid.
    if (start.size() < text.size() - high) {
        // Cut after the last byte below 0x80, so that no sequence is cut short.
        std::size_t cut = start.size();
        while (cut > 0 && static_cast<unsigned char>(start[cut - 1]) >= 0x80) {
            --cut;
        }
        start = start.substr(0, cut);
    }
    return isValidUtf8(start);
}

// The names holding the characters written as "?" into the twin (records and
// names split at line ends and ";" as the twin reads), counted once each and
// spelt as the export spells them.
void namesLackingGbk(TextView twin, const std::vector<Utf8Conversion::Replacement>& replacements,
                     ExportFindings& findings) {
    // lastRecord makes a record that holds several replacements count once.
    std::size_t lastRecord = TextView::npos;
    for (auto replaced = replacements.begin(); replaced != replacements.end(); ++replaced) {
        const std::size_t at = replaced->writtenAt;
        // Twin records end in CR LF, so the last LF before the replacement marks where its record
        // starts.
        const std::size_t lineFeed = twin.rfind('\n', at);
        const std::size_t start = lineFeed == TextView::npos ? 0 : lineFeed + 1;
        if (start == lastRecord) {
            continue;
        }
        const std::size_t first = twin.find(';', start);
        const std::size_t second = first == TextView::npos ? first : twin.find(';', first + 1);
        const std::size_t end = std::min(twin.find('\n', start), twin.size());
        // A record without two ";" before its line end is skipped, and so is a replacement outside
        // the name.
        if (second == TextView::npos || second >= end || at < first || at > second) {
            continue;  // not in a name
        }
        lastRecord = start;
        // The count always grows, but only the first kNamesShown names are spelt out.
        if (findings.namesWithoutGbk++ >= ExportFindings::kNamesShown) {
            continue;
        }
        std::string name;
        // The name is rebuilt as UTF-8: the GBK pieces between replacements are decoded, and each
        // one-byte "?" gives way to the character its replacement carries. For example a twin name
        // "a?b" becomes "a", that character, then "b".
        std::size_t from = first + 1;
        for (auto inName = replaced; inName != replacements.end() && inName->writtenAt < second;
             ++inName) {
            name += decodeGbk(twin.substr(from, inName->writtenAt - from));
            name += inName->character;
            from = inName->writtenAt + 1;
        }
        findings.namesWithoutGbkShown.push_back(name + decodeGbk(twin.substr(from, second - from)));
    }
}

// Copies a GBK body, each LF as CR LF.
char* copyWithCrLf(TextView body, char* out) {
    // Each LF found is written as CR and LF, and the bytes between breaks are copied unchanged.
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t lineFeed = std::min(body.find('\n', at), body.size());
        std::memcpy(out, body.data() + at, lineFeed - at);
        out += lineFeed - at;
        at = lineFeed;
        if (at < body.size()) {
            *out++ = '\r';
            *out++ = '\n';
            ++at;
        }
    }
    return out;
}

// The twin of a text in this form; nothing when it was taken for UTF-8 and is not.
std::optional<ConvertedExport> convertAs(TextView text, const ExportForm& form) {
    ConvertedExport converted;
    converted.findings.form = form;
    converted.fieldsJoined = form.fieldsJoined();
    const TextView body = bodyOf(text, form);
    // No character grows; an LF becomes CR LF, and the last record gains one.
    const std::size_t lineFeeds =
        form.lineFeeds ? static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) : 0;
    // For example a body "a\nb" with LF records needs 3 + 1 + 2 + 32 = 38 bytes.
    converted.text = LargeBlock(body.size() + lineFeeds + 2 + kConversionSlack);
    ExportFindings& findings = converted.findings;
    // When fields need no rewriting, the whole body is converted or copied in one pass, and no
    // record places are kept.
    if (!converted.fieldsJoined) {
        char* const out = converted.text.data();
        if (form.utf8) {
            const Utf8Conversion conversion = convertUtf8ToGbk(body, out, form.lineFeeds);
            // Rejected when malformed, or when unmarked without any long sequence. mayBeUtf8
            // looked only at the start of the text; this checks the whole body.
            if (!conversion.wellFormed || (!form.byteOrderMark && !conversion.longSequence)) {
                return std::nullopt;
            }
            converted.size = static_cast<std::size_t>(conversion.end - out);
            namesLackingGbk(TextView(out, converted.size), conversion.replacements, findings);
        } else {
            converted.size = static_cast<std::size_t>(copyWithCrLf(body, out) - out);
        }
        return converted;
    }
    // From here each record is split into fields and rewritten into the twin.
    TwinWriter out(converted.text.data(), form.utf8);
    const char separator = form.tabs ? '\t' : ';';
    std::vector<TextView> fields;
    std::vector<bool> quoted;
    forEachLine(body, form.lineFeeds, [&](TextView record) {
        const std::size_t start = out.offset();
        ConvertedExport::Record place{start, start, 0, 0};
        if (form.quoted) {
            // The result is not checked because formOf set quoted only after quotedConsistently
            // accepted every non-empty record with this separator.
            quotedFields(record, separator, fields, quoted);
        } else {
            fields.clear();
            quoted.clear();
            // Unlike quotedFields, an empty record here gives no fields at all.
            for (std::size_t at = 0; !record.empty();) {
                const std::size_t end = std::min(record.find(separator, at), record.size());
                fields.push_back(record.substr(at, end - at));
                quoted.push_back(false);
                if (end == record.size()) {
                    break;
                }
                at = end + 1;
            }
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // Fields are joined with ";" in the twin whatever the export's separator was.
            if (k > 0) {
                out.put(';');
            }
            const std::size_t fieldStart = out.offset();
            const std::size_t replaced =
                quoted[k] ? out.writeUnquoted(fields[k]) : out.write(fields[k]);
            // A name is what stands between the first and second ";" of the twin.
            if (k == 1 && fields.size() > 2) {
                // A name place is kept only for records of three or more fields.
                place.nameStart = fieldStart;
                place.nameEnd = out.offset();
                // The name is shown as the export spells it: outer quotes stripped, but doubled
                // quotes left as they are.
                if (replaced > 0 && findings.namesWithoutGbk++ < ExportFindings::kNamesShown) {
                    findings.namesWithoutGbkShown.emplace_back(
                        quoted[k] ? fields[k].substr(1, fields[k].size() - 2) : fields[k]);
                }
            }
        }
        place.end = out.offset();
        // Every record, the last included, ends with CR LF in the twin.
        out.put('\r');
        out.put('\n');
        converted.records.push_back(place);
    });
    // A failure here makes convertInForm judge the text again as GBK.
    if (!out.wellFormed()) {
        return std::nullopt;
    }
    if (form.utf8 && !form.byteOrderMark && !out.longSequence()) {
        return std::nullopt;
    }
    converted.size = out.offset();
    return converted;
}

}  // namespace

ExportForm detectExportForm(TextView text) {
    // Unlike convertExport, which judges only the start of the text, this validates the whole text
    // as UTF-8.
    return formOf(text, isUtf8Text(text));
}

namespace {

// A literal form gives no twin, whether it was judged first or after the UTF-8 attempt fails.
std::optional<ConvertedExport> convertInForm(TextView text, ExportForm form) {
    if (form.literal()) {
        return std::nullopt;
    }
    if (form.utf8) {
        if (std::optional<ConvertedExport> converted = convertAs(text, form)) {
            return converted;
        }
        // The form is judged afresh because a GBK reading has no byte-order mark, so the mark's
        // bytes become part of the body and may change what is found there.
        form = formOf(text, false);  // not UTF-8 after all
        if (form.literal()) {
            return std::nullopt;
        }
    }
    return convertAs(text, form);
}

}  // namespace

std::optional<ConvertedExport> convertExport(TextView text) {
    return convertInForm(text, formOf(text, mayBeUtf8(text)));
}

// Converting in place works only for UTF-8 with CR LF records and no field rewriting, where the
// twin fits in the file's own bytes. Every other form gets a new block through convertInForm.
std::optional<ConvertedExport> convertExportInPlace(FileBytes& file, bool& readAgain) {
    readAgain = false;
    const std::span<char> bytes = file.writableBytes();
    const TextView text(bytes.data(), bytes.size());
    const ExportForm form = formOf(text, mayBeUtf8(text));
    if (!form.utf8 || form.lineFeeds || form.fieldsJoined()) {
        return convertInForm(text, form);
    }
    // The conversion overwrites its own input, so after a failure the text can no longer be judged
    // again.
    const Utf8Conversion conversion = convertUtf8ToGbkInPlace(bodyOf(text, form), bytes.data());
    if (!conversion.wellFormed || (!form.byteOrderMark && !conversion.longSequence)) {
        // The file is emptied and readAgain tells the caller to read it again, so that it can be
        // judged as GBK.
        readAgain = true;
        file = FileBytes();
        return std::nullopt;
    }
    ConvertedExport converted;
    converted.findings.form = form;
    converted.size = static_cast<std::size_t>(conversion.end - bytes.data());
    namesLackingGbk(TextView(bytes.data(), converted.size), conversion.replacements,
                    converted.findings);
    // The file's memory becomes the twin, with converted.size bytes of it in use.
    converted.text = file.takeMemory();
    return converted;
}

std::size_t appendConvertedExport(ItemTable& table, ConvertedExport converted, std::size_t rowLimit,
                                  const ReadProgress& progress) {
    const std::size_t size = converted.size;
    // A twin made in one pass is parsed by appendExportRows. A rewritten twin is appended from its
    // recorded places instead.
    if (!converted.fieldsJoined) {
        return table.appendKeepingText(std::move(converted.text), size, [&](TextView text) {
            return appendExportRows(table, text, rowLimit, progress);
        });
    }
    const std::vector<ConvertedExport::Record>& records = converted.records;
    return table.appendKeepingText(std::move(converted.text), size, [&](TextView text) {
        // The limit is checked before any row is appended.
        if (records.size() > rowLimit) {
            throw std::length_error("more records than the table may hold");
        }
        ItemTable::SliceBatch batch(table, text);
        std::size_t count = 0;
        for (const ConvertedExport::Record& record : records) {
            // Rows are numbered from 1 in record order. The name and the whole record are slices
            // of the kept twin.
            batch.append(static_cast<std::uint32_t>(++count),
                         text.substr(record.nameStart, record.nameEnd - record.nameStart),
                         text.substr(record.start, record.end - record.start));
            // Every 65536 records the progress callback gets the bytes reached and the total. A
            // false return stops the load by throwing ExportStopped.
            if (count % kRecordsBetweenReports == 0 && progress &&
                !progress(record.end, text.size())) {
                throw ExportStopped();
            }
        }
        batch.finish();
        return count;
    });
}

}  // namespace bestitem
