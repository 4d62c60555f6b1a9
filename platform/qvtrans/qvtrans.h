// The translation library: the names of log type codes (main types by their translation index,
// sub types and parameter types by their code) in one language.
//
// The built-in table is English ("en-US"). A language may add or replace texts with the file
// "/opt/app/www/webfile/trans/<language>.txt" (a device path): one "<code>=<text>" a line, lines
// that do not parse are skipped. Only language names of letters, digits, "-" and "_" (at most 31
// characters) name a file; any other name reads as the default language. One language at a time
// per process, from trans_init to trans_deinit.
#pragma once

constexpr const char* kDefaultLanguage = "en-US";

// Loads the language (its file over the built-in table). 0 when the language's file was read,
// 1 when only the built-in table is used (no file, or a name refused).
int trans_init(const char* language);
// The text of a code into out (size bytes, always NUL-terminated, cut to fit): 0, or -1 and
// the empty text for a code without a text (-1 included) or a null buffer.
int trans_get_value(int code, char* out, int size);
void trans_deinit();

// True for a language name a file may be named after.
bool trans_language_name_ok(const char* language);
