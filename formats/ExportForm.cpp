#include "formats/ExportForm.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "formats/ExportReader.h"
#include "formats/Utf8ToGbk.h"

namespace bestitem {
namespace {

constexpr TextView kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kRecordsBetweenReports = std::size_t{1} << 16;

std::size_t firstHighByte(TextView text) {
    const auto found = std::find_if(text.begin(), text.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    return static_cast<std::size_t>(found - text.begin());
}

bool holdsLongSequence(TextView text) {
    return std::any_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0xE0; });
}

TextView bodyOf(TextView text, const ExportForm& form) {
    return form.byteOrderMark ? text.substr(kByteOrderMark.size()) : text;
}

// The records of a body split at its line end, as splitText splits: no last
// empty record.
template <class Visit>
void forEachLine(TextView body, bool lineFeeds, Visit&& visit) {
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
        ++at;  // the separator
        if (at == record.size()) {
            fields.push_back({});
            quoted.push_back(false);
            return true;
        }
    }
}

bool quotedConsistently(TextView body, bool lineFeeds, char separator) {
    bool consistent = true;
    std::vector<TextView> fields;
    std::vector<bool> quoted;
    forEachLine(body, lineFeeds, [&](TextView record) {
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
    TwinWriter(char* out, bool utf8) : out_(out), begin_(out), utf8_(utf8) {}

    std::size_t offset() const { return static_cast<std::size_t>(out_ - begin_); }
    // Returns the number of characters written as "?".
    std::size_t write(TextView bytes) {
        if (!utf8_) {
            std::memcpy(out_, bytes.data(), bytes.size());
            out_ += bytes.size();
            return 0;
        }
        std::size_t replaced = 0;
        out_ = convertUtf8ToGbk(bytes, out_, replaced);
        return replaced;
    }
    // A quoted field without its quotes, "" as one quote.
    std::size_t writeUnquoted(TextView field) {
        std::size_t replaced = 0;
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
};

}  // namespace

bool isUtf8Text(TextView text) {
    const bool marked = text.starts_with(kByteOrderMark);
    const TextView body = marked ? text.substr(kByteOrderMark.size()) : text;
    const std::size_t high = firstHighByte(body);
    if (high == body.size()) {
        return marked;
    }
    return isValidUtf8(body.substr(high)) && (marked || holdsLongSequence(body.substr(high)));
}

std::string gbkFromUtf8Text(TextView text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::string gbk(text.size(), '\0');
    std::size_t replaced = 0;
    gbk.resize(static_cast<std::size_t>(convertUtf8ToGbk(text, gbk.data(), replaced) - gbk.data()));
    return gbk;
}

ExportForm detectExportForm(TextView text) {
    ExportForm form;
    form.utf8 = isUtf8Text(text);
    form.byteOrderMark = form.utf8 && text.starts_with(kByteOrderMark);
    const TextView body = bodyOf(text, form);
    form.lineFeeds = body.find("\r\n") == TextView::npos && body.find('\n') != TextView::npos;
    const TextView firstRecord = body.substr(0, body.find(form.lineFeeds ? "\n" : "\r\n"));
    form.tabs = firstRecord.find('\t') != TextView::npos && firstRecord.find(';') == TextView::npos;
    form.quoted = firstRecord.find('"') != TextView::npos &&
                  quotedConsistently(body, form.lineFeeds, form.tabs ? '\t' : ';');
    return form;
}

ConvertedExport convertExport(TextView text, const ExportForm& form) {
    ConvertedExport converted;
    converted.findings.form = form;
    converted.fieldsJoined = form.tabs || form.quoted;
    const TextView body = bodyOf(text, form);
    // No character grows; an LF becomes CR LF, and the last record gains one.
    const std::size_t lineFeeds =
        form.lineFeeds ? static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) : 0;
    converted.text = LargeBlock(body.size() + lineFeeds + 2);
    TwinWriter out(converted.text.data(), form.utf8);
    ExportFindings& findings = converted.findings;
    const auto nameWritten = [&](TextView name, std::size_t replaced) {
        if (replaced == 0) {
            return;
        }
        if (findings.namesWithoutGbk++ < ExportFindings::kNamesShown) {
            findings.namesWithoutGbkShown.emplace_back(name);
        }
    };
    const char separator = form.tabs ? '\t' : ';';
    std::vector<TextView> fields;
    std::vector<bool> quoted;
    forEachLine(body, form.lineFeeds, [&](TextView record) {
        const std::size_t start = out.offset();
        ConvertedExport::Record place{start, start, 0, 0};
        if (!converted.fieldsJoined) {
            // The name's place is found again in the twin; here only what it lost.
            const std::size_t first = record.find(';');
            const std::size_t second =
                first == TextView::npos ? TextView::npos : record.find(';', first + 1);
            if (second == TextView::npos) {
                out.write(record);
            } else {
                out.write(record.substr(0, first + 1));
                const TextView name = record.substr(first + 1, second - first - 1);
                nameWritten(name, out.write(name));
                out.write(record.substr(second));
            }
        } else {
            if (form.quoted) {
                quotedFields(record, separator, fields, quoted);
            } else {
                fields.clear();
                quoted.clear();
                for (std::size_t at = 0;;) {
                    const std::size_t end = std::min(record.find(separator, at), record.size());
                    fields.push_back(record.substr(at, end - at));
                    quoted.push_back(false);
                    if (end == record.size()) {
                        break;
                    }
                    at = end + 1;
                }
                if (record.empty()) {
                    fields.clear();
                    quoted.clear();
                }
            }
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (k > 0) {
                    out.put(';');
                }
                const std::size_t fieldStart = out.offset();
                const std::size_t replaced =
                    quoted[k] ? out.writeUnquoted(fields[k]) : out.write(fields[k]);
                // A name is what stands between the first and second ";" of the twin.
                if (k == 1 && fields.size() > 2) {
                    place.nameStart = fieldStart;
                    place.nameEnd = out.offset();
                    nameWritten(quoted[k] ? fields[k].substr(1, fields[k].size() - 2) : fields[k],
                                replaced);
                }
            }
        }
        place.end = out.offset();
        out.put('\r');
        out.put('\n');
        if (converted.fieldsJoined) {
            converted.records.push_back(place);
        }
    });
    converted.size = out.offset();
    return converted;
}

std::size_t appendConvertedExport(ItemTable& table, ConvertedExport converted, std::size_t rowLimit,
                                  const ReadProgress& progress) {
    const std::size_t size = converted.size;
    if (!converted.fieldsJoined) {
        return table.appendKeepingText(std::move(converted.text), size, [&](TextView text) {
            return appendExportRows(table, text, rowLimit, progress);
        });
    }
    const std::vector<ConvertedExport::Record>& records = converted.records;
    return table.appendKeepingText(std::move(converted.text), size, [&](TextView text) {
        if (records.size() > rowLimit) {
            throw std::length_error("more records than the table may hold");
        }
        ItemTable::SliceBatch batch(table, text);
        std::size_t count = 0;
        for (const ConvertedExport::Record& record : records) {
            batch.append(static_cast<std::uint32_t>(++count),
                         text.substr(record.nameStart, record.nameEnd - record.nameStart),
                         text.substr(record.start, record.end - record.start));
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
