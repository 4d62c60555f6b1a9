// The saved-environment file ("CGIC2.0"): a captured request, its form entries and their upload
// files, written to a file and loaded back. A string is an int32 length in host byte order and
// that many bytes, without terminator; an int is 4 bytes in host byte order.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontend/cgi_multipart.h"
#include "frontend/cgi_request_files.h"
#include "frontend/cgic.h"

namespace {

constexpr char kVersion[] = "CGIC2.0";
constexpr size_t kCopyPieceSize = 1024;

// The texts saved after the version, in file order. The content type is among them; the
// "HTTP_HOST" text follows the content length.
char** const kSavedTexts[] = {
    &cgiServerSoftware, &cgiServerName, &cgiGatewayInterface, &cgiServerProtocol, &cgiServerPort,
    &cgiRequestMethod,  &cgiPathInfo,   &cgiPathTranslated,   &cgiScriptName,     &cgiQueryString,
    &cgiRemoteHost,     &cgiRemoteAddr, &cgiAuthType,         &cgiRemoteUser,     &cgiRemoteIdent,
    &cgiContentType,    &cgiAccept,     &cgiUserAgent,        &cgiReferrer,       &cgiCookie,
};
constexpr size_t kSavedTextCount = sizeof kSavedTexts / sizeof kSavedTexts[0];

char g_empty_text[] = "";

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeDeleter>;

// ---- Writing ----

bool write_int(FILE* out, int32_t value) {
    return fwrite(&value, sizeof value, 1, out) == 1;
}

bool write_bytes(FILE* out, const char* bytes, size_t length) {
    if (length > INT32_MAX || !write_int(out, static_cast<int32_t>(length)))
        return false;
    return length == 0 || fwrite(bytes, 1, length, out) == length;
}

bool write_text(FILE* out, const char* text) {
    const char* kept = text ? text : "";
    return write_bytes(out, kept, std::strlen(kept));
}

bool has_temporary_file(const cgiFormEntry* entry) {
    return entry->tfileName && entry->tfileName[0];
}

// Exactly `length` bytes of the upload file; false when it is shorter or unreadable.
bool write_file_content(FILE* out, const char* path, int length) {
    FilePtr in(fopen(path, "rb"));
    if (!in)
        return false;
    char piece[kCopyPieceSize];
    for (size_t left = static_cast<size_t>(length); left > 0;) {
        size_t wanted = left < sizeof piece ? left : sizeof piece;
        if (fread(piece, 1, wanted, in.get()) != wanted)
            return false;
        if (fwrite(piece, 1, wanted, out) != wanted)
            return false;
        left -= wanted;
    }
    return true;
}

// An ordinary field's value is saved with all of its bytes, so a value holding NUL bytes comes
// back whole; a file entry's value is an empty text.
bool write_entry(FILE* out, const cgiFormEntry* entry) {
    bool file = has_temporary_file(entry);
    int length = entry->valueLength > 0 ? entry->valueLength : 0;
    bool ok = write_text(out, entry->attr) &&
              (file ? write_text(out, entry->value) : write_bytes(out, entry->value, length)) &&
              write_text(out, entry->fileName) && write_text(out, entry->contentType) &&
              write_int(out, length) && write_int(out, file ? 1 : 0);
    return ok && (!file || write_file_content(out, entry->tfileName, length));
}

bool write_environment(FILE* out) {
    if (!write_text(out, kVersion))
        return false;
    for (char** text : kSavedTexts) {
        if (!write_text(out, *text))
            return false;
    }
    if (!write_int(out, cgiContentLength) || !write_text(out, cgiServerAddr))
        return false;
    for (const cgiFormEntry* entry = cgiFormEntryFirst; entry; entry = entry->next) {
        if (!write_entry(out, entry))
            return false;
    }
    return true;
}

// ---- Reading ----

// Reads the saved file, never trusting a length beyond what the file still holds.
class SavedFileReader {
  public:
    explicit SavedFileReader(FILE* in) : in_(in) {
        struct stat status {};
        if (fstat(fileno(in), &status) == 0 && status.st_size > 0)
            left_ = static_cast<uint64_t>(status.st_size);
    }

    bool at_end() const { return left_ == 0; }

    bool read_exact(void* buffer, size_t length) {
        if (length > left_ || fread(buffer, 1, length, in_) != length)
            return false;
        left_ -= length;
        return true;
    }

    bool read_int(int32_t& value) { return read_exact(&value, sizeof value); }

    // A string as a new NUL-terminated text; `length` gets its byte count. Null when the file
    // is cut short (or says a length it does not hold) or memory runs out (`memory` set).
    OwnedText read_text(int32_t& length, bool& memory) {
        memory = false;
        if (!read_int(length) || length < 0 || static_cast<uint64_t>(length) > left_)
            return nullptr;
        OwnedText text(static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)));
        if (!text) {
            memory = true;
            return nullptr;
        }
        if (!read_exact(text.get(), static_cast<size_t>(length)))
            return nullptr;
        text.get()[length] = '\0';
        return text;
    }

    // Copies `length` bytes into `out` in pieces of at most kCopyPieceSize bytes.
    // An environment result: success, memory (cut short) or IO (the copy cannot be written).
    int copy_to(FILE* out, int32_t length) {
        if (length < 0 || static_cast<uint64_t>(length) > left_)
            return cgiEnvironmentMemory;
        char piece[kCopyPieceSize];
        for (size_t remaining = static_cast<size_t>(length); remaining > 0;) {
            size_t wanted = remaining < sizeof piece ? remaining : sizeof piece;
            if (!read_exact(piece, wanted))
                return cgiEnvironmentMemory;
            if (fwrite(piece, 1, wanted, out) != wanted)
                return cgiEnvironmentIO;
            remaining -= wanted;
        }
        return cgiEnvironmentSuccess;
    }

  private:
    FILE* in_;
    uint64_t left_ = 0;
};

// A text of the file, or the result to give up with.
int read_text_or_fail(SavedFileReader& reader, OwnedText& text, int32_t& length) {
    bool memory = false;
    text = reader.read_text(length, memory);
    return text ? cgiEnvironmentSuccess : cgiEnvironmentMemory;
}

// Copies a saved upload into a new temporary file; `path` gets its name.
int restore_upload(SavedFileReader& reader, int32_t length, std::string& path) {
    FILE* file = nvr::cgi::create_temporary_file(path);
    if (file == nullptr)
        return cgiEnvironmentIO;
    int code = reader.copy_to(file, length);
    if (fclose(file) != 0 && code == cgiEnvironmentSuccess)
        code = cgiEnvironmentIO;
    if (code != cgiEnvironmentSuccess) {
        nvr::cgi::remove_request_file(path.c_str());
        path.clear();
    }
    return code;
}

// Reads one entry and appends it at `tail`. An ordinary field's value length is the length of
// its saved text, so the value always holds as many bytes as it claims.
int read_entry(SavedFileReader& reader, cgiFormEntry**& tail) {
    OwnedText name, value, file_name, content_type;
    int32_t name_length = 0, value_text_length = 0, unused = 0;
    int32_t value_length = 0, has_file = 0;
    int code = read_text_or_fail(reader, name, name_length);
    if (code == cgiEnvironmentSuccess)
        code = read_text_or_fail(reader, value, value_text_length);
    if (code == cgiEnvironmentSuccess)
        code = read_text_or_fail(reader, file_name, unused);
    if (code == cgiEnvironmentSuccess)
        code = read_text_or_fail(reader, content_type, unused);
    if (code != cgiEnvironmentSuccess)
        return code;
    if (!reader.read_int(value_length) || !reader.read_int(has_file) || value_length < 0)
        return cgiEnvironmentMemory;
    std::string path;
    if (has_file) {
        code = restore_upload(reader, value_length, path);
        if (code != cgiEnvironmentSuccess)
            return code;
    } else {
        value_length = value_text_length;
    }
    cgiFormEntry* entry =
        nvr::cgi::new_form_entry(name.get(), value.get(), static_cast<size_t>(value_text_length),
                                 file_name.get(), content_type.get(), path.c_str());
    if (entry == nullptr) {
        if (!path.empty())
            nvr::cgi::remove_request_file(path.c_str());
        return cgiEnvironmentMemory;
    }
    entry->valueLength = value_length;
    *tail = entry;
    tail = &entry->next;
    return cgiEnvironmentSuccess;
}

// Everything the file holds, kept aside until the whole file has been read.
struct RestoredEnvironment {
    OwnedText texts[kSavedTextCount];
    OwnedText server_addr;
    int32_t content_length = 0;
    cgiFormEntry* entries = nullptr;

    RestoredEnvironment() = default;
    RestoredEnvironment(const RestoredEnvironment&) = delete;
    RestoredEnvironment& operator=(const RestoredEnvironment&) = delete;
    ~RestoredEnvironment() { nvr::cgi::release_entries_from(&entries); }
};

int read_environment(SavedFileReader& reader, RestoredEnvironment& restored) {
    int32_t length = 0;
    bool memory = false;
    OwnedText version = reader.read_text(length, memory);
    if (!version || std::strcmp(version.get(), kVersion) != 0 ||
        static_cast<size_t>(length) != std::strlen(kVersion))
        return memory ? cgiEnvironmentMemory : cgiEnvironmentWrongVersion;
    for (OwnedText& text : restored.texts) {
        int code = read_text_or_fail(reader, text, length);
        if (code != cgiEnvironmentSuccess)
            return code;
    }
    if (!reader.read_int(restored.content_length))
        return cgiEnvironmentMemory;
    int code = read_text_or_fail(reader, restored.server_addr, length);
    cgiFormEntry** tail = &restored.entries;
    while (code == cgiEnvironmentSuccess && !reader.at_end()) code = read_entry(reader, tail);
    return code;
}

// Points the globals at the restored texts; from now on cgiFreeResources frees them.
void install(RestoredEnvironment& restored) {
    for (size_t i = 0; i < kSavedTextCount; ++i) *kSavedTexts[i] = restored.texts[i].release();
    cgiServerAddr = restored.server_addr.release();
    cgiContentLength = restored.content_length;
    *nvr::cgi::entry_list_end() = restored.entries;
    restored.entries = nullptr;
    cgiRestored = 1;
}

}  // namespace

void nvr::cgi::release_restored_globals() {
    for (char** text : kSavedTexts) {
        if (text == &cgiContentType)
            continue;
        std::free(*text);
        *text = g_empty_text;
    }
    std::free(cgiServerAddr);
    cgiServerAddr = g_empty_text;
    if (cgiContentType != cgiContentTypeData)
        std::free(cgiContentType);
    cgiContentTypeData[0] = '\0';
    cgiContentType = cgiContentTypeData;
}

int cgiWriteEnvironment(const char* filename) {
    if (filename == nullptr)
        return cgiEnvironmentIO;
    FILE* out = fopen(filename, "wb");
    if (out == nullptr)
        return cgiEnvironmentIO;
    bool written = write_environment(out);
    if (fclose(out) != 0)
        written = false;
    if (!written) {
        unlink(filename);
        return cgiEnvironmentIO;
    }
    return cgiEnvironmentSuccess;
}

int cgiReadEnvironment(const char* filename) {
    cgiFreeResources();
    if (filename == nullptr)
        return cgiEnvironmentIO;
    FilePtr in(fopen(filename, "rb"));
    if (!in)
        return cgiEnvironmentIO;
    SavedFileReader reader(in.get());
    RestoredEnvironment restored;
    int code = read_environment(reader, restored);
    if (code == cgiEnvironmentSuccess)
        install(restored);
    return code;
}
