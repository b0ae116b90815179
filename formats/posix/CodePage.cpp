/*
 * Converts between GBK and other encodings with iconv. Each direction has one thread_local
 * Converter, so a descriptor is opened once per thread and no descriptor is shared between
 * threads. systemGbkPairs decodes GBK bytes into UTF-16 code units, and encodeGbk turns UTF-8 into
 * GBK, giving nothing when any character has no GBK form.
 */
#include "formats/CodePage.h"

#include <iconv.h>

#include <cerrno>

namespace bestitem {
namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            ::iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1; the destructor and both callers check this before
    // using the handle.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `input`; on a byte sequence it cannot take, calls onInvalid and
    // returns false when that says to give up.
    template <class OnInvalid>
    bool convert(std::string_view input, std::string& output, OnInvalid onInvalid) {
        ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a non-const char** but only reads through it.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof(buffer);
            // iconv advances `in` and `out` and lowers both counts; the output is appended before
            // the result is checked, so bytes converted before an error are kept.
            const std::size_t done = ::iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            // E2BIG only means the buffer filled up, so the loop goes on with an empty buffer; any
            // other error is an input sequence iconv could not take.
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG) {
                continue;
            }
            // Both callers here pass a callback that returns false, so the first sequence iconv
            // cannot take ends the conversion with false.
            if (!onInvalid(output)) {
                return false;
            }
            ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            ++in;  // skip the byte that starts no character
            --inLeft;
        }
        return true;
    }

private:
    iconv_t handle_;
};

}  // namespace

bool systemGbkPairs(std::string_view pairs, std::u16string& out) {
    thread_local Converter decoder("UTF-16LE", "GBK");
    std::string bytes;
    if (!decoder.valid() || !decoder.convert(pairs, bytes, [](std::string&) { return false; })) {
        return false;
    }
    out.clear();
    // Joins each little-endian byte pair into one code unit: bytes 0x2D 0x4E give 0x4E2D. An odd
    // trailing byte would be left out by the loop bound.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    }
    return true;
}

std::optional<std::string> encodeGbk(std::string_view utf8) {
    thread_local Converter encoder("GBK", "UTF-8");
    if (!encoder.valid()) {
        return std::nullopt;
    }
    std::string gbk;
    gbk.reserve(utf8.size());
    if (!encoder.convert(utf8, gbk, [](std::string&) { return false; })) {
        return std::nullopt;
    }
    return gbk;
}

}  // namespace bestitem
