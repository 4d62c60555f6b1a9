// Multipart bodies of any shape: the parse either stores consistent entries or fails leaving
// the list empty; release leaves no upload file behind; nothing is read past the declared
// length.
//
// Input: one byte choosing the boundary (its length, or one of two extreme boundaries), the
// boundary bytes, two bytes choosing the declared length (0: the body's own length), the body.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/cgic.h"
#include "platform/devroot/device_root.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kMaxFuzzedBoundary = 72;

std::string choose_boundary(fuzz::Input& input) {
    uint8_t choice = input.byte();
    if (choice == 0xFF)
        return std::string(1500, 'b');  // longer than the scanner takes
    if (choice == 0xFE)
        return std::string(1019, 'c');  // the longest the scanner takes
    std::string boundary = input.bytes(choice % kMaxFuzzedBoundary);
    return boundary.substr(0, boundary.find('\0'));
}

void check_entry(const cgiFormEntry* entry) {
    fuzz::require(
        entry->attr && entry->value && entry->fileName && entry->contentType && entry->tfileName,
        "entry texts are never null");
    fuzz::require(entry->valueLength >= 0, "value length is not negative");
    if (entry->tfileName[0] == '\0') {
        // The value holds valueLength bytes and its terminator.
        fuzz::require(entry->value[entry->valueLength] == '\0', "value terminated at its length");
        return;
    }
    struct stat status {};
    fuzz::require(stat(entry->tfileName, &status) == 0, "upload file exists");
    fuzz::require(status.st_size == entry->valueLength, "upload file holds valueLength bytes");
    fuzz::require((status.st_mode & 0777) == 0600, "upload file is private");
}

// Runs the form functions over what was parsed; they must stay within their buffers.
void read_entries() {
    for (const cgiFormEntry* entry = cgiFormEntryFirst; entry; entry = entry->next) {
        check_entry(entry);
        char small[4];
        cgiFormString(entry->attr, small, sizeof small);
        cgiFormStringNoNewlines(entry->attr, small, sizeof small);
        cgiFormFileName(entry->attr, small, sizeof small);
        int number = 0;
        cgiFormIntegerBounded(entry->attr, &number, -5, 5, 0);
    }
    char** names = nullptr;
    if (cgiFormEntries(&names) == cgiFormSuccess)
        cgiStringArrayFree(names);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::make_device_root();
    fuzz::require(nvr::device_path("/tmp") == fuzz::upload_folder(), "device root in use");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    std::string boundary = choose_boundary(input);
    unsigned declared_choice = input.byte() | (input.byte() << 8);
    std::string body = input.rest();
    int declared = declared_choice == 0 ? static_cast<int>(body.size())
                                        : static_cast<int>(declared_choice - 1);

    FILE* in = fmemopen(body.data(), body.size(), "rb");
    fuzz::require(in != nullptr, "body stream");
    cgiIn = in;
    cgiContentLength = declared;
    cgiMultipartBoundary = boundary.data();

    int code = cgiParsePostMultipartInput();
    fuzz::require(code == cgiParseSuccess || code == cgiParseMemory || code == cgiParseIO,
                  "parse result is a parse code");
    fuzz::require(ftell(in) <= declared, "nothing read past the declared length");
    if (code == cgiParseSuccess) {
        read_entries();
    } else {
        fuzz::require(cgiFormEntryFirst == nullptr, "a failed parse stores no entry");
        fuzz::require(fuzz::temporary_upload_count() == 0, "a failed parse keeps no upload");
    }
    cgiFreeResources();
    fuzz::require(fuzz::temporary_upload_count() == 0, "release deletes every upload");

    static char empty[] = "";
    cgiMultipartBoundary = empty;
    cgiIn = nullptr;
    fclose(in);
    return 0;
}
