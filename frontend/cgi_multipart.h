// Inside the form layer: the multipart scanners and the helpers that build, find and release
// form entries. The public interface is frontend/cgic.h.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "frontend/cgi_stream.h"
#include "frontend/cgic.h"

namespace nvr::cgi {

// Header names and values, and the texts taken from them, each hold at most 1023 bytes.
constexpr int kHeaderTextSize = 1024;

// Scans the stream up to and past the next boundary ("--" + cgiMultipartBoundary, preceded by
// "\r\n" unless `first`). The bytes before it go to `out` when given, else into a newly
// allocated NUL-terminated text stored in `*text` when `text` is given, else nowhere; their
// count goes to `*length`. The two bytes after the boundary are consumed unless they start with
// "-" (the end of the body), which is left for the caller. Returns a cgiParseResultType; on
// failure nothing is stored in `*text` and `*length` is 0.
int scan_past_boundary(PutBackStream& stream, FILE* out, char** text, int* length, bool first);

// Reads one header line into `name` and `value` (kHeaderTextSize bytes each). Returns true when
// both came out non-empty; anything else (an empty line, the end of input) ends the headers.
bool read_header_line(PutBackStream& stream, char* name, char* value);

// Splits a header value into its main value and the parameters named in `names` (matched
// case-insensitively); parameters not named are skipped. Every output buffer holds `size`
// bytes; texts are cut to fit.
void decompose_header_value(const char* text, char* main_value, const char* const* names,
                            char* const* parameter_values, int count, int size);

// A new, empty temporary upload file "/tmp/cgicXXXXXX" under the device root, mode 0600, open
// for writing and reading. Returns null when it cannot be made; `path` then is empty.
FILE* create_temporary_file(std::string& path);

// Gives the upload of `entry` the path `to`, never replacing an existing file; the entry then
// records the new path, which release deletes as it deletes a temporary one. False when nothing
// changed.
bool rename_upload(cgiFormEntry* entry, const char* to);

// The same under a new unique name made from `pattern`, whose last `suffix_length` bytes follow
// six "X" (mkstemps); `pattern` then holds the new path.
bool rename_upload_to_unique_name(cgiFormEntry* entry, char* pattern, int suffix_length);

// malloc'ed copies that the release functions free; null when memory runs out.
char* copy_text(const char* text);
char* copy_bytes(const char* bytes, size_t length);

// A form entry whose texts are all malloc'ed; null when memory runs out (nothing leaks).
cgiFormEntry* new_form_entry(const char* name, const char* value, size_t value_length,
                             const char* file_name, const char* content_type,
                             const char* temporary_path);

// Frees an entry and its texts, deleting its temporary file when it still has its path.
void free_form_entry(cgiFormEntry* entry);

// Frees the entries from `*link` to the end of the list and ends the list there.
void release_entries_from(cgiFormEntry** link);

// The link that ends the list (where the next entry is to be appended).
cgiFormEntry** entry_list_end();

// The first entry named `name`, starting at `from`; null when there is none.
cgiFormEntry* find_entry_from(cgiFormEntry* from, const char* name);
inline cgiFormEntry* find_entry(const char* name) {
    return find_entry_from(cgiFormEntryFirst, name);
}

// Frees the CGI text globals that cgiReadEnvironment allocated and points them at "" again.
void release_restored_globals();

}  // namespace nvr::cgi
