// The multipart body parser and the form-entry list it fills.
#include "frontend/cgi_multipart.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/cgi_request_files.h"
#include "frontend/cgi_stream.h"
#include "frontend/cgic.h"
#include "platform/devroot/device_root.h"

cgiFormEntry* cgiFormEntryFirst = nullptr;
int cgiRestored = 0;

namespace nvr::cgi {

namespace {

constexpr char kTemporaryPattern[] = "/tmp/cgicXXXXXX";
constexpr int kBoundaryTextSize = 1024;
constexpr size_t kFirstTextCapacity = 256;
constexpr size_t kFileChunkSize = 4096;

// The cursor of cgiFormEntryFindFirst / cgiFormEntryFindNext.
struct LookupCursor {
    std::string name;
    cgiFormEntry* next = nullptr;
};
LookupCursor g_lookup;

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Where the bytes in front of a boundary go: a file, a growing text, or nowhere.
class BodySink {
  public:
    BodySink(FILE* file, bool collect) : file_(file), collect_(collect && file == nullptr) {}
    ~BodySink() { std::free(text_); }
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    // Returns a cgiParseResultType.
    int put(char c) {
        if (file_) {
            chunk_[chunk_used_++] = c;
            ++length_;
            return chunk_used_ == sizeof chunk_ ? flush() : cgiParseSuccess;
        }
        if (!collect_)
            return cgiParseSuccess;
        if (text_ == nullptr && !grow(kFirstTextCapacity))
            return cgiParseMemory;
        text_[length_++] = c;
        // Keep room for the terminator: grow as soon as only one byte is left.
        if (capacity_ - length_ == 1 && !grow(capacity_ * 2))
            return cgiParseMemory;
        return cgiParseSuccess;
    }

    // Writes out what is still buffered for the file. Returns a cgiParseResultType.
    int flush() {
        if (file_ == nullptr || chunk_used_ == 0)
            return cgiParseSuccess;
        size_t written = fwrite(chunk_, 1, chunk_used_, file_);
        bool complete = written == chunk_used_;
        chunk_used_ = 0;
        return complete ? cgiParseSuccess : cgiParseIO;
    }

    // Hands over the collected text, terminated and shrunk to its length (an empty text when
    // nothing was collected). Null when memory runs out.
    char* take_text() {
        if (text_ == nullptr)
            return copy_bytes("", 0);
        text_[length_] = '\0';
        char* shrunk = static_cast<char*>(std::realloc(text_, length_ + 1));
        char* result = shrunk ? shrunk : text_;
        text_ = nullptr;
        return result;
    }

    int length() const { return length_ > INT_MAX ? INT_MAX : static_cast<int>(length_); }

  private:
    bool grow(size_t capacity) {
        char* grown = static_cast<char*>(std::realloc(text_, capacity));
        if (grown == nullptr)
            return false;
        text_ = grown;
        capacity_ = capacity;
        return true;
    }

    FILE* file_;
    bool collect_;
    char* text_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
    char chunk_[kFileChunkSize];
    size_t chunk_used_ = 0;
};

// "--boundary", preceded by "\r\n" except in front of the first part. False when it does not
// fit in kBoundaryTextSize bytes: such a body cannot be scanned with the put-back ring.
bool make_boundary_text(bool first, char (&text)[kBoundaryTextSize], int& length) {
    const char* boundary = cgiMultipartBoundary ? cgiMultipartBoundary : "";
    int written = snprintf(text, sizeof text, "%s--%s", first ? "" : "\r\n", boundary);
    if (written < 0 || written >= kBoundaryTextSize)
        return false;
    length = written;
    return true;
}

int scan_failure(int code, char** text, int* length) {
    if (text)
        *text = nullptr;
    if (length)
        *length = 0;
    return code;
}

bool read_byte(PutBackStream& stream, char& c) {
    return stream_read(stream, &c, 1) == 1;
}

// After a partial match of `matched` boundary bytes followed by `current`: the first boundary
// byte was body data, the rest must be looked at again.
bool put_back_partial_match(PutBackStream& stream, const char* boundary, int matched,
                            char current) {
    return stream_put_back(stream, boundary + 1, matched - 1) &&
           stream_put_back(stream, &current, 1);
}

}  // namespace

int scan_past_boundary(PutBackStream& stream, FILE* out, char** text, int* length, bool first) {
    char boundary[kBoundaryTextSize];
    int boundary_length = 0;
    if (!make_boundary_text(first, boundary, boundary_length))
        return scan_failure(cgiParseIO, text, length);
    BodySink sink(out, text != nullptr);
    int matched = 0;
    while (matched < boundary_length) {
        char c;
        if (!read_byte(stream, c))
            return scan_failure(cgiParseIO, text, length);
        if (c == boundary[matched]) {
            ++matched;
            continue;
        }
        int code = cgiParseSuccess;
        if (matched > 0) {
            code = sink.put(boundary[0]);
            if (!put_back_partial_match(stream, boundary, matched, c))
                code = cgiParseIO;
            matched = 0;
        } else {
            code = sink.put(c);
        }
        if (code != cgiParseSuccess)
            return scan_failure(code, text, length);
    }
    char after[2];
    if (stream_read(stream, after, 2) != 2)
        return scan_failure(cgiParseIO, text, length);
    if (after[0] == '-' && !stream_put_back(stream, after, 2))
        return scan_failure(cgiParseIO, text, length);
    if (sink.flush() != cgiParseSuccess)
        return scan_failure(cgiParseIO, text, length);
    if (text) {
        *text = sink.take_text();
        if (*text == nullptr)
            return scan_failure(cgiParseMemory, text, length);
    }
    if (length)
        *length = sink.length();
    return cgiParseSuccess;
}

bool read_header_line(PutBackStream& stream, char* name, char* value) {
    int name_length = 0;
    int value_length = 0;
    bool in_value = false;
    bool skipping_space = false;
    char c;
    while (read_byte(stream, c)) {
        if (c == '\r') {
            char next;
            if (read_byte(stream, next) && next != '\n')
                stream_put_back(stream, &next, 1);
            break;
        }
        if (c == '\n')
            break;
        if (!in_value) {
            if (is_space(c))
                continue;
            if (c == ':' && name_length > 0) {
                in_value = true;
                skipping_space = true;
                continue;
            }
            if (name_length < kHeaderTextSize - 1)
                name[name_length++] = c;
            continue;
        }
        // Every colon of the value goes, with the white space after it.
        if (c == ':') {
            skipping_space = true;
            continue;
        }
        if (skipping_space && is_space(c))
            continue;
        skipping_space = false;
        if (value_length < kHeaderTextSize - 1)
            value[value_length++] = c;
    }
    name[name_length] = '\0';
    value[value_length] = '\0';
    return name_length > 0 && value_length > 0;
}

namespace {

const char* skip_space(const char* p) {
    while (*p && is_space(*p)) ++p;
    return p;
}

const char* skip_to_semicolon(const char* p) {
    while (*p && *p != ';') ++p;
    return p;
}

// Copies a double-quoted text or the text up to the next ";" into `out` (when given), cut to
// `size`; returns the position of the ";" that ends it, or of the end of the text.
const char* read_header_token(const char* p, char* out, int size) {
    int length = 0;
    auto keep = [&](char c) {
        if (out && length < size - 1)
            out[length++] = c;
    };
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') keep(*p++);
        if (*p == '"')
            ++p;
        p = skip_to_semicolon(p);
    } else {
        while (*p && *p != ';') keep(*p++);
    }
    if (out && size > 0)
        out[length] = '\0';
    return p;
}

int find_parameter(const char* name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(name, names[i]) == 0)
            return i;
    }
    return -1;
}

}  // namespace

void decompose_header_value(const char* text, char* main_value, const char* const* names,
                            char* const* parameter_values, int count, int size) {
    const char* p = read_header_token(skip_space(text), main_value, size);
    while (*p == ';') {
        p = skip_space(p + 1);
        char name[kHeaderTextSize];
        int name_length = 0;
        while (*p && std::isalnum(static_cast<unsigned char>(*p))) {
            if (name_length < kHeaderTextSize - 1)
                name[name_length++] = *p;
            ++p;
        }
        name[name_length] = '\0';
        p = skip_space(p);
        if (*p != '=')
            return;
        p = skip_space(p + 1);
        int index = find_parameter(name, names, count);
        p = read_header_token(p, index >= 0 ? parameter_values[index] : nullptr, size);
    }
}

FILE* create_temporary_file(std::string& path) {
    path = device_path(kTemporaryPattern);
    // Tracked before an ending signal can come: no moment leaves it behind.
    EndingSignalsHeld held;
    int descriptor = mkstemp(path.data());
    if (descriptor < 0) {
        path.clear();
        return nullptr;
    }
    close(descriptor);
    if (!track_request_file(path.c_str())) {
        unlink(path.c_str());
        path.clear();
        return nullptr;
    }
    FILE* file = nullptr;
    if (chmod(path.c_str(), 0600) == 0)
        file = fopen(path.c_str(), "w+b");
    if (file == nullptr) {
        remove_request_file(path.c_str());
        path.clear();
    }
    return file;
}

namespace {

void record_upload_path(cgiFormEntry* entry, char* path) {
    std::free(entry->tfileName);
    entry->tfileName = path;
}

}  // namespace

bool rename_upload(cgiFormEntry* entry, const char* to) {
    char* recorded = copy_text(to);
    if (recorded == nullptr || !move_request_file(entry->tfileName, to)) {
        std::free(recorded);
        return false;
    }
    record_upload_path(entry, recorded);
    return true;
}

bool rename_upload_to_unique_name(cgiFormEntry* entry, char* pattern, int suffix_length) {
    // The unique name is as long as its pattern: room for it is taken before the file moves.
    char* recorded = copy_text(pattern);
    if (recorded == nullptr ||
        !move_request_file_to_unique_name(entry->tfileName, pattern, suffix_length)) {
        std::free(recorded);
        return false;
    }
    std::strcpy(recorded, pattern);
    record_upload_path(entry, recorded);
    return true;
}

char* copy_bytes(const char* bytes, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

char* copy_text(const char* text) {
    return copy_bytes(text, std::strlen(text));
}

cgiFormEntry* new_form_entry(const char* name, const char* value, size_t value_length,
                             const char* file_name, const char* content_type,
                             const char* temporary_path) {
    auto* entry = static_cast<cgiFormEntry*>(std::calloc(1, sizeof(cgiFormEntry)));
    if (entry == nullptr)
        return nullptr;
    entry->attr = copy_text(name);
    entry->value = copy_bytes(value, value_length);
    entry->valueLength = value_length > INT_MAX ? INT_MAX : static_cast<int>(value_length);
    entry->fileName = copy_text(file_name);
    entry->contentType = copy_text(content_type);
    entry->tfileName = copy_text(temporary_path);
    if (!entry->attr || !entry->value || !entry->fileName || !entry->contentType ||
        !entry->tfileName) {
        // The temporary file stays the caller's to delete: its path may not have been copied.
        std::free(entry->tfileName);
        entry->tfileName = nullptr;
        free_form_entry(entry);
        return nullptr;
    }
    return entry;
}

void free_form_entry(cgiFormEntry* entry) {
    if (entry == nullptr)
        return;
    // A file its handler moved on is no longer the one at this path and survives.
    if (entry->tfileName && entry->tfileName[0])
        remove_request_file(entry->tfileName);
    std::free(entry->attr);
    std::free(entry->value);
    std::free(entry->fileName);
    std::free(entry->contentType);
    std::free(entry->tfileName);
    std::free(entry);
}

void release_entries_from(cgiFormEntry** link) {
    cgiFormEntry* entry = *link;
    *link = nullptr;
    while (entry) {
        cgiFormEntry* next = entry->next;
        free_form_entry(entry);
        entry = next;
    }
    // The cursor may point into what was just freed.
    g_lookup = LookupCursor{};
}

cgiFormEntry** entry_list_end() {
    cgiFormEntry** link = &cgiFormEntryFirst;
    while (*link) link = &(*link)->next;
    return link;
}

cgiFormEntry* find_entry_from(cgiFormEntry* from, const char* name) {
    if (name == nullptr)
        return nullptr;
    for (cgiFormEntry* entry = from; entry; entry = entry->next) {
        if (std::strcmp(entry->attr, name) == 0)
            return entry;
    }
    return nullptr;
}

namespace {

// The texts of one part's headers.
struct PartHeaders {
    char disposition[kHeaderTextSize] = "";
    char name[kHeaderTextSize] = "";
    char file_name[kHeaderTextSize] = "";
    char content_type[kHeaderTextSize] = "";
};

void read_part_headers(PutBackStream& stream, PartHeaders& part) {
    static const char* const kDispositionNames[] = {"name", "filename"};
    char* const disposition_values[] = {part.name, part.file_name};
    char header_name[kHeaderTextSize];
    char header_value[kHeaderTextSize];
    while (read_header_line(stream, header_name, header_value)) {
        if (strcasecmp(header_name, "Content-Disposition") == 0) {
            decompose_header_value(header_value, part.disposition, kDispositionNames,
                                   disposition_values, 2, kHeaderTextSize);
        } else if (strcasecmp(header_name, "Content-Type") == 0) {
            decompose_header_value(header_value, part.content_type, nullptr, nullptr, 0,
                                   kHeaderTextSize);
        }
    }
}

// True when the two bytes at the start of a part say the body is complete ("--" after the
// last boundary, or the end of input); otherwise they are left in the stream.
bool body_complete(PutBackStream& stream) {
    char start[2];
    if (stream_read(stream, start, 2) != 2)
        return true;
    if (start[0] == '-' && start[1] == '-')
        return true;
    return !stream_put_back(stream, start, 2);
}

int store_file_part(PutBackStream& stream, const PartHeaders& part, cgiFormEntry**& tail) {
    std::string path;
    FILE* file = create_temporary_file(path);
    if (file == nullptr)
        return cgiParseIO;
    int length = 0;
    int code = scan_past_boundary(stream, file, nullptr, &length, false);
    if (fclose(file) != 0 && code == cgiParseSuccess)
        code = cgiParseIO;
    cgiFormEntry* entry = nullptr;
    if (code == cgiParseSuccess) {
        entry = new_form_entry(part.name, "", 0, part.file_name, part.content_type, path.c_str());
        if (entry == nullptr)
            code = cgiParseMemory;
    }
    if (code != cgiParseSuccess) {
        remove_request_file(path.c_str());
        return code;
    }
    entry->valueLength = length;
    *tail = entry;
    tail = &entry->next;
    return cgiParseSuccess;
}

int store_field_part(PutBackStream& stream, const PartHeaders& part, cgiFormEntry**& tail) {
    char* text = nullptr;
    int length = 0;
    int code = scan_past_boundary(stream, nullptr, &text, &length, false);
    if (code != cgiParseSuccess)
        return code;
    cgiFormEntry* entry =
        new_form_entry(part.name, text, static_cast<size_t>(length), "", part.content_type, "");
    std::free(text);
    if (entry == nullptr)
        return cgiParseMemory;
    *tail = entry;
    tail = &entry->next;
    return cgiParseSuccess;
}

// Reads every part after the first boundary, appending entries at `tail`.
int parse_parts(PutBackStream& stream, cgiFormEntry** tail) {
    while (!body_complete(stream)) {
        PartHeaders part;
        read_part_headers(stream, part);
        // A part that is not form data is not stored; its body is read as the next part.
        if (strcasecmp(part.disposition, "form-data") != 0)
            continue;
        int code = part.file_name[0] ? store_file_part(stream, part, tail)
                                     : store_field_part(stream, part, tail);
        if (code != cgiParseSuccess)
            return code;
    }
    return cgiParseSuccess;
}

}  // namespace

}  // namespace nvr::cgi

int cgiParsePostMultipartInput() {
    using namespace nvr::cgi;
    if (cgiContentLength == 0)
        return cgiParseSuccess;
    PutBackStream stream;
    int code = scan_past_boundary(stream, nullptr, nullptr, nullptr, true);
    // No boundary at all: an empty submission.
    if (code == cgiParseIO)
        return cgiParseSuccess;
    if (code != cgiParseSuccess)
        return code;
    cgiFormEntry** first_new = entry_list_end();
    code = parse_parts(stream, first_new);
    // An aborted parse leaves the list as it found it, temporary files deleted.
    if (code != cgiParseSuccess)
        release_entries_from(first_new);
    return code;
}

cgiFormEntry* cgiFormEntryFindFirst(const char* name) {
    using nvr::cgi::g_lookup;
    g_lookup = {};
    if (name == nullptr)
        return nullptr;
    g_lookup.name = name;
    g_lookup.next = cgiFormEntryFirst;
    return cgiFormEntryFindNext();
}

cgiFormEntry* cgiFormEntryFindNext() {
    using nvr::cgi::g_lookup;
    cgiFormEntry* found = nvr::cgi::find_entry_from(g_lookup.next, g_lookup.name.c_str());
    g_lookup.next = found ? found->next : nullptr;
    return found;
}

void cgiFreeResources() {
    nvr::cgi::release_entries_from(&cgiFormEntryFirst);
    if (cgiRestored)
        nvr::cgi::release_restored_globals();
    cgiRestored = 0;
}
