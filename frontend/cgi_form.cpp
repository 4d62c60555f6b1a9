// Form access over the entry list: texts, numbers, choices and uploaded files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "frontend/cgi_multipart.h"
#include "frontend/cgic.h"

// Handle returned by cgiFormFileOpen; it owns the FILE opened on the upload's temporary file until
// cgiFormFileClose closes it and deletes the handle.
struct cgiFile {
    FILE* in;
};

namespace {

using nvr::cgi::find_entry;

// Writes an empty string only when there is a buffer with at least one byte, so a caller's output
// reads empty on not-found and empty results.
void empty_output(char* out, int size) {
    if (out && size > 0)
        out[0] = '\0';
}

// Copies `text` into `out`, cut to size - 1 characters. cgiFormSuccess or cgiFormTruncated.
int copy_cut(const char* text, char* out, int size) {
    // With no buffer nothing can be copied, so any non-empty text counts as cut.
    if (out == nullptr || size <= 0)
        return text[0] ? cgiFormTruncated : cgiFormSuccess;
    size_t length = std::strlen(text);
    // One byte is kept for the terminator: size 4 and text "hello" keep 3 bytes, "hel", and report
    // cgiFormTruncated.
    size_t room = static_cast<size_t>(size) - 1;
    size_t kept = std::min(length, room);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
    return kept < length ? cgiFormTruncated : cgiFormSuccess;
}

bool is_line_break(char c) {
    return c == '\r' || c == '\n';
}

// Copies `value` into `out` with every run of carriage returns and line feeds turned into as
// many line feeds as the larger of the two counts (none when `keep_breaks` is false). Stops
// as soon as the next character would not fit. Returns the characters written (out is
// terminated) and sets `truncated`.
size_t copy_normalised(const char* value, char* out, size_t size, bool keep_breaks,
                       bool& truncated) {
    size_t used = 0;
    truncated = false;
    auto emit = [&](char c) {
        // Stops one byte short of `size` so the terminator always fits; with size 1 nothing but
        // the terminator is written.
        if (used + 1 >= size) {
            truncated = true;
            return false;
        }
        out[used++] = c;
        return true;
    };
    const char* p = value;
    // The first character that does not fit sets `truncated`, which ends the copy there.
    while (*p && !truncated) {
        if (!is_line_break(*p)) {
            emit(*p++);
            continue;
        }
        size_t returns = 0;
        size_t feeds = 0;
        // The whole run is consumed, even when its breaks are dropped; "\r\r\n" gives 2 returns
        // and 1 feed, so 2 line feeds, and "\r\n\r\n" gives 2.
        for (; is_line_break(*p); ++p) (*p == '\r' ? returns : feeds)++;
        size_t breaks = keep_breaks ? std::max(returns, feeds) : 0;
        // The body is empty on purpose: emit returning false ends the loop.
        for (size_t i = 0; i < breaks && emit('\n'); ++i) {
        }
    }
    if (size > 0)
        out[used] = '\0';
    return used;
}

int form_string(const char* name, char* out, int size, bool keep_breaks) {
    const cgiFormEntry* entry = find_entry(name);
    if (entry == nullptr) {
        empty_output(out, size);
        return cgiFormNotFound;
    }
    // Mirrors copy_cut: with no buffer, a non-empty value is reported cut and an empty one empty.
    if (out == nullptr || size <= 0)
        return entry->value[0] ? cgiFormTruncated : cgiFormEmpty;
    bool truncated = false;
    size_t written =
        copy_normalised(entry->value, out, static_cast<size_t>(size), keep_breaks, truncated);
    if (truncated)
        return cgiFormTruncated;
    // A value made only of line breaks read with keep_breaks false writes nothing and so reports
    // cgiFormEmpty.
    return written == 0 ? cgiFormEmpty : cgiFormSuccess;
}

// The value of the first entry named `name` when it reads as a number: its first character
// after leading blanks, line breaks and tabs is a digit or a sign (or, when `allow_point`, a
// "."). Returns cgiFormSuccess with `*text` set, or cgiFormNotFound, cgiFormEmpty,
// cgiFormBadType.
int number_text(const char* name, bool allow_point, const char** text) {
    const cgiFormEntry* entry = find_entry(name);
    if (entry == nullptr)
        return cgiFormNotFound;
    if (entry->value[0] == '\0')
        return cgiFormEmpty;
    const char* p = entry->value;
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    // " 42" passes and "abc" fails; a lone "-" also passes, and std::atoi or std::atof then yields
    // 0.
    bool number = (*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || (allow_point && *p == '.');
    if (!number)
        return cgiFormBadType;
    *text = entry->value;
    return cgiFormSuccess;
}

// Clamps only a successful read; on any other code the default set by the caller stays unclamped.
// With min 1 and max 10, a value of 15 becomes 10 and returns cgiFormConstrained.
template <typename Number>
int clamp_number(int code, Number* result, Number min, Number max) {
    if (code != cgiFormSuccess)
        return code;
    if (*result < min) {
        *result = min;
        return cgiFormConstrained;
    }
    if (*result > max) {
        *result = max;
        return cgiFormConstrained;
    }
    return cgiFormSuccess;
}

// Only the first entry with this name is matched; `*result` is set to the fallback first, so every
// failure leaves it there. Null choices are skipped.
int select_single(const char* name, char** choices, int total, int* result, int fallback) {
    const cgiFormEntry* entry = find_entry(name);
    *result = fallback;
    if (entry == nullptr)
        return cgiFormNotFound;
    for (int i = 0; choices && i < total; ++i) {
        if (choices[i] && std::strcmp(choices[i], entry->value) == 0) {
            *result = i;
            return cgiFormSuccess;
        }
    }
    return cgiFormNoSuchChoice;
}

// `choices` is indexed without a check on the array itself, so it must be non-null when `total` is
// above 0. Every entry with this name marks the first choice equal to its value; repeated values
// are counted again in `matched`.
int select_multiple(const char* name, char** choices, int total, int* flags, int* invalid) {
    for (int i = 0; i < total; ++i) flags[i] = 0;
    int matched = 0;
    int unmatched = 0;
    for (cgiFormEntry* entry = find_entry(name); entry;
         entry = nvr::cgi::find_entry_from(entry->next, name)) {
        int choice = 0;
        while (choice < total &&
               !(choices[choice] && std::strcmp(choices[choice], entry->value) == 0))
            ++choice;
        if (choice < total) {
            flags[choice] = 1;
            ++matched;
        } else {
            ++unmatched;
        }
    }
    if (invalid)
        *invalid = unmatched;
    // Entries that exist but match no choice still give cgiFormNotFound, while `*invalid` reports
    // how many there were.
    return matched > 0 ? cgiFormSuccess : cgiFormNotFound;
}

// A text of the entry (client file name or content type); `empty_code` when it is empty.
int entry_text(const char* name, char* cgiFormEntry::*field, int empty_code, char* out, int size) {
    const cgiFormEntry* entry = find_entry(name);
    if (entry == nullptr) {
        empty_output(out, size);
        return cgiFormNotFound;
    }
    const char* text = entry->*field;
    if (text[0] == '\0') {
        empty_output(out, size);
        return empty_code;
    }
    return copy_cut(text, out, size);
}

// Field parts store an empty temporary path, so a non-empty one marks an uploaded file.
bool has_temporary_file(const cgiFormEntry* entry) {
    return entry->tfileName[0] != '\0';
}

// A null-terminated array of `count` + 1 null pointers; null when memory runs out.
char** new_string_array(size_t count) {
    // calloc zeroes every slot, so slots left unfilled stay null and end the array for
    // cgiStringArrayFree.
    return static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
}

}  // namespace

int cgiFormString(const char* name, char* out, int size) {
    return form_string(name, out, size, true);
}

int cgiFormStringNoNewlines(const char* name, char* out, int size) {
    return form_string(name, out, size, false);
}

int cgiFormStringSpaceNeeded(const char* name, int* length) {
    const cgiFormEntry* entry = find_entry(name);
    // A missing entry still asks for 1 byte, room for the empty string.
    if (entry == nullptr) {
        *length = 1;
        return cgiFormNotFound;
    }
    // Normalising never lengthens a value, so this is always enough.
    *length = entry->valueLength + 1;
    return cgiFormSuccess;
}

int cgiFormStringMultiple(const char* name, char*** out) {
    // Entries are counted first so the array is allocated once with exactly one slot per value
    // plus its terminator.
    size_t count = 0;
    for (cgiFormEntry* e = find_entry(name); e; e = nvr::cgi::find_entry_from(e->next, name))
        ++count;
    char** values = new_string_array(count);
    *out = values;
    if (values == nullptr)
        return cgiFormMemory;
    size_t stored = 0;
    for (cgiFormEntry* e = find_entry(name); e; e = nvr::cgi::find_entry_from(e->next, name)) {
        // copy_normalised writes at most one byte per input byte, so strlen + 1 always holds the
        // result.
        size_t size = std::strlen(e->value) + 1;
        values[stored] = static_cast<char*>(std::malloc(size));
        if (values[stored] == nullptr) {
            // Slots not yet filled are still null, so only the copies made so far are freed.
            cgiStringArrayFree(values);
            *out = nullptr;
            return cgiFormMemory;
        }
        bool truncated = false;
        copy_normalised(e->value, values[stored++], size, true, truncated);
    }
    // With no entries an array holding only the terminator is still returned with cgiFormNotFound,
    // and the caller must still free it.
    return count > 0 ? cgiFormSuccess : cgiFormNotFound;
}

int cgiFormInteger(const char* name, int* result, int defaultV) {
    const char* text = nullptr;
    int code = number_text(name, false, &text);
    *result = code == cgiFormSuccess ? std::atoi(text) : defaultV;
    return code;
}

int cgiFormIntegerBounded(const char* name, int* result, int min, int max, int defaultV) {
    return clamp_number(cgiFormInteger(name, result, defaultV), result, min, max);
}

int cgiFormDouble(const char* name, double* result, double defaultV) {
    const char* text = nullptr;
    int code = number_text(name, true, &text);
    *result = code == cgiFormSuccess ? std::atof(text) : defaultV;
    return code;
}

int cgiFormDoubleBounded(const char* name, double* result, double min, double max,
                         double defaultV) {
    return clamp_number(cgiFormDouble(name, result, defaultV), result, min, max);
}

int cgiFormSelectSingle(const char* name, char** choices, int choicesTotal, int* result,
                        int defaultV) {
    return select_single(name, choices, choicesTotal, result, defaultV);
}

int cgiFormRadio(const char* name, char** choices, int choicesTotal, int* result, int defaultV) {
    return select_single(name, choices, choicesTotal, result, defaultV);
}

int cgiFormSelectMultiple(const char* name, char** choices, int choicesTotal, int* result,
                          int* invalid) {
    return select_multiple(name, choices, choicesTotal, result, invalid);
}

int cgiFormCheckboxMultiple(const char* name, char** choices, int choicesTotal, int* result,
                            int* invalid) {
    return select_multiple(name, choices, choicesTotal, result, invalid);
}

int cgiFormCheckboxSingle(const char* name) {
    // A checkbox counts as checked whenever an entry with its name exists; the value is not looked
    // at.
    return find_entry(name) ? cgiFormSuccess : cgiFormNotFound;
}

int cgiFormFileName(const char* name, char* out, int size) {
    return entry_text(name, &cgiFormEntry::fileName, cgiFormNoFileName, out, size);
}

int cgiFormFileContentType(const char* name, char* out, int size) {
    return entry_text(name, &cgiFormEntry::contentType, cgiFormNoContentType, out, size);
}

int cgiFormFileSize(const char* name, int* sizeP) {
    const cgiFormEntry* entry = find_entry(name);
    int size = 0;
    int code = cgiFormNotFound;
    if (entry) {
        // Only file parts have a size; for them valueLength holds the number of bytes recorded for
        // the upload. `*sizeP` is 0 on every failure.
        code = has_temporary_file(entry) ? cgiFormSuccess : cgiFormNotAFile;
        if (code == cgiFormSuccess)
            size = entry->valueLength;
    }
    if (sizeP)
        *sizeP = size;
    return code;
}

int cgiFormFileOpen(const char* name, cgiFile** handle) {
    *handle = nullptr;
    const cgiFormEntry* entry = find_entry(name);
    if (entry == nullptr)
        return cgiFormNotFound;
    if (!has_temporary_file(entry))
        return cgiFormNotAFile;
    auto* file = new (std::nothrow) cgiFile{nullptr};
    if (file == nullptr)
        return cgiFormMemory;
    // Opened in binary mode so the uploaded bytes are read back unchanged.
    file->in = fopen(entry->tfileName, "rb");
    if (file->in == nullptr) {
        delete file;
        return cgiFormIO;
    }
    *handle = file;
    return cgiFormSuccess;
}

int cgiFormFileRead(cgiFile* handle, char* buffer, int bufferSize, int* gotP) {
    if (gotP)
        *gotP = 0;
    if (handle == nullptr || handle->in == nullptr)
        return cgiFormBadHandle;
    // A non-positive buffer size reads nothing; that, a read error and the end of the file all
    // return cgiFormEOF.
    size_t wanted = bufferSize > 0 ? static_cast<size_t>(bufferSize) : 0;
    size_t got = wanted > 0 ? fread(buffer, 1, wanted, handle->in) : 0;
    if (got == 0)
        return cgiFormEOF;
    if (gotP)
        *gotP = static_cast<int>(got);
    return cgiFormSuccess;
}

int cgiFormFileClose(cgiFile* handle) {
    if (handle == nullptr)
        return cgiFormBadHandle;
    if (handle->in)
        fclose(handle->in);
    // The handle is freed here, so it must not be used after this call.
    delete handle;
    return cgiFormSuccess;
}

int cgiFormEntries(char*** out) {
    *out = nullptr;
    size_t count = 0;
    // Every entry is counted, repeats included, so the array always has room for the distinct
    // names.
    for (const cgiFormEntry* e = cgiFormEntryFirst; e; e = e->next) ++count;
    char** names = new_string_array(count);
    if (names == nullptr)
        return cgiFormMemory;
    try {
        // The views point into each entry's name, which outlives the set; an allocation failure in
        // the set is caught below just like a failed copy.
        std::unordered_set<std::string_view> seen;
        size_t stored = 0;
        for (const cgiFormEntry* e = cgiFormEntryFirst; e; e = e->next) {
            if (!seen.insert(e->attr).second)
                continue;
            names[stored] = nvr::cgi::copy_text(e->attr);
            // The null slot stays the terminator, so the cleanup frees only the names copied
            // before it.
            if (names[stored++] == nullptr)
                throw std::bad_alloc();
        }
    } catch (const std::bad_alloc&) {
        cgiStringArrayFree(names);
        return cgiFormMemory;
    }
    *out = names;
    return cgiFormSuccess;
}

void cgiStringArrayFree(char** array) {
    if (array == nullptr)
        return;
    // Frees strings up to the first null slot, then the array.
    for (char** p = array; *p; ++p) std::free(*p);
    std::free(array);
}
