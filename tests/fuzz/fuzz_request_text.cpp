// The request-text builders with texts and buffer sizes of any shape: every output stays in
// its buffer and is terminated; strrpl agrees with a plain replace-all cut to the buffer; the
// stored upload name never leaves its folder.
//
// Input: a byte giving the output buffer size, then texts separated by NUL bytes: the source,
// the text to replace, its replacement, a client file name and a query string.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/request_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Output size used when the size byte is 0xFF; every other byte gives a size from 1 to 160.
constexpr size_t kLargeOutput = 4096;

// Always gives exactly count texts: up to count - 1 are cut at NUL bytes, and the last runs to the
// next NUL or the end, missing texts being empty. For example "a\0b" with count 5 gives "a", "b",
// "", "", "".
std::vector<std::string> split_texts(const std::string& rest, size_t count) {
    std::vector<std::string> texts;
    size_t start = 0;
    while (texts.size() + 1 < count) {
        size_t end = rest.find('\0', start);
        if (end == std::string::npos)
            break;
        texts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    texts.push_back(rest.substr(std::min(start, rest.size())));
    texts.back() = texts.back().substr(0, texts.back().find('\0'));
    texts.resize(count);
    return texts;
}

// A buffer of exactly `size` bytes, so a write past its end is caught.
struct Output {
    // The '#' filling means an output that was never terminated shows up as having no NUL within
    // size.
    explicit Output(size_t size) : size(size), bytes(new char[size]) {
        std::memset(bytes.get(), '#', size);
    }
    std::string text() const {
        // Fails the run unless a NUL lies within the buffer, then reads up to the first one.
        fuzz::require(std::memchr(bytes.get(), '\0', size) != nullptr, "output terminated");
        return bytes.get();
    }
    size_t size;
    std::unique_ptr<char[]> bytes;
};

// The reference replace-all: left to right and non-overlapping, with an empty from giving the text
// unchanged. For example "aaa" with "aa" to "b" gives "ba".
std::string replace_all(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    std::string result;
    size_t start = 0;
    for (size_t hit; (hit = text.find(from, start)) != std::string::npos; start = hit + from.size())
        result += text.substr(start, hit - start) + to;
    return result + text.substr(start);
}

void check_replace(const std::string& source, const std::string& from, const std::string& to,
                   size_t size) {
    Output out(size);
    size_t length = strrpl(out.bytes.get(), size, source.c_str(), from.c_str(), to.c_str());
    std::string text = out.text();
    fuzz::require(length == text.size(), "strrpl returns the length it wrote");
    // size - 1 leaves room for the terminator; size is never below 1.
    fuzz::require(text == replace_all(source, from, to).substr(0, size - 1),
                  "strrpl is replace-all cut to the buffer");
}

bool has_separator(const std::string& text) {
    return text.find('/') != std::string::npos || text.find('\\') != std::string::npos;
}

void check_upload_names(const std::string& client_name, const std::string& query, size_t size) {
    // Each name below is derived from the one before: the base name feeds the safe, fallback and
    // unique names, and the safe name feeds the target path.
    Output base(kUploadNameSize);
    upload_base_name(client_name.c_str(), base.bytes.get(), base.size);
    std::string base_name = base.text();
    fuzz::require(!has_separator(base_name), "base name has no separator");

    Output safe(size);
    upload_safe_name(base_name.c_str(), 1700000000L, safe.bytes.get(), safe.size);
    std::string safe_name = safe.text();
    // With a one-byte buffer only the terminator fits, so an empty name is allowed there.
    if (size > 1) {
        fuzz::require(!safe_name.empty() && safe_name != "." && safe_name != "..",
                      "safe name names a file in the folder");
    }
    fuzz::require(!has_separator(safe_name), "safe name has no separator");

    Output fallback(size);
    upload_fallback_name(base_name.c_str(), 1700000000L, fallback.bytes.get(), fallback.size);
    fuzz::require(!has_separator(fallback.text()), "fallback name has no separator");
    Output unique(size);
    int suffix_length =
        upload_unique_pattern(base_name.c_str(), 1700000000L, unique.bytes.get(), unique.size);
    std::string pattern = unique.text();
    fuzz::require(!has_separator(pattern), "unique name has no separator");
    // suffix_length counts the trailing bytes of the base name kept as its extension.
    fuzz::require(suffix_length >= 0 && static_cast<size_t>(suffix_length) <= base_name.size(),
                  "unique name's suffix comes from the base name");
    std::string extension = base_name.substr(base_name.size() - suffix_length);
    // For example, a base "a.jpg" with suffix length 4 and size 160 must give
    // "upload_1700000000_XXXXXX.jpg".
    fuzz::require(pattern == ("upload_1700000000_XXXXXX" + extension).substr(0, size - 1),
                  "unique name is the pattern with the base name's extension");

    const std::string temp_path = "/root/tmp/cgicABCDEF";
    Output target(size);
    // The stored path must be the folder of temp_path followed by the safe name, cut to the
    // buffer.
    if (upload_target_path(temp_path.c_str(), safe_name.c_str(), target.bytes.get(), size)) {
        std::string path = target.text();
        std::string folder = "/root/tmp/";
        fuzz::require(path == (folder + safe_name).substr(0, size - 1),
                      "stored upload stays in the temporary folder");
    }

    Output param(size);
    // Only when a value is found: it must hold no '&' and must be the text right after the first
    // "param:", whose six bytes the offset skips.
    if (upload_query_param(query.c_str(), param.bytes.get(), size)) {
        std::string value = param.text();
        fuzz::require(value.find('&') == std::string::npos, "parameter ends at \"&\"");
        size_t start = query.find("param:");
        fuzz::require(
            start != std::string::npos && query.compare(start + 6, value.size(), value) == 0,
            "parameter is the text after \"param:\"");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    uint8_t size_choice = input.byte();
    size_t output_size = size_choice == 0xFF ? kLargeOutput : 1 + size_choice % 160;
    std::vector<std::string> texts = split_texts(input.rest(), 5);
    check_replace(texts[0], texts[1], texts[2], output_size);
    // A second, fixed replacement turns the text "%22" into a double quote over the same source.
    check_replace(texts[0], "%22", "\"", output_size);
    check_upload_names(texts[3], texts[4], output_size);
    return 0;
}
