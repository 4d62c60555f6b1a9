// Cookie texts and names of any shape: every lookup stays within its buffer, and a cut value
// is the start of the whole one.
//
// Input: one byte giving the name's length, the name, the cookie text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "frontend/cgic.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kMaxFuzzedName = 32;
constexpr int kLargeBuffer = 65536;

std::string without_nul(std::string text) {
    return text.substr(0, text.find('\0'));
}

// The value of `name` in a buffer of exactly `size` bytes.
int lookup(const std::string& name, int size, std::string& value) {
    std::unique_ptr<char[]> out(new char[static_cast<size_t>(size)]);
    std::memset(out.get(), '#', static_cast<size_t>(size));
    int code = cgiCookieString(name.c_str(), out.get(), size);
    fuzz::require(std::memchr(out.get(), '\0', static_cast<size_t>(size)) != nullptr,
                  "cookie value terminated");
    value = out.get();
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    std::string name = without_nul(input.bytes(input.byte() % kMaxFuzzedName));
    std::string cookie = without_nul(input.rest());
    cgiCookie = cookie.data();

    std::string whole;
    int whole_code = lookup(name, kLargeBuffer, whole);
    fuzz::require(whole_code == cgiFormSuccess || whole_code == cgiFormNotFound ||
                      whole_code == cgiFormTruncated,
                  "cookie result");
    for (int small : {1, 2, 5}) {
        std::string cut;
        int code = lookup(name, small, cut);
        fuzz::require(whole_code == cgiFormNotFound ? code == cgiFormNotFound
                                                    : whole.compare(0, cut.size(), cut) == 0,
                      "a cut value is the start of the whole value");
        fuzz::require(cut.size() < static_cast<size_t>(small), "cut to the buffer");
    }

    int number = 0;
    int code = cgiCookieInteger(name.c_str(), &number, -77);
    if (code != cgiFormSuccess)
        fuzz::require(number == -77, "default on failure");

    char** names = nullptr;
    fuzz::require(cgiCookies(&names) == cgiFormSuccess, "cookie names listed");
    for (char** p = names; *p; ++p) {
        std::string found;
        fuzz::require(lookup(*p, kLargeBuffer, found) != cgiFormNotFound,
                      "every listed name is found");
    }
    cgiStringArrayFree(names);

    static char empty[] = "";
    cgiCookie = empty;
    return 0;
}
