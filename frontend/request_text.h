// Builders of the request text a handler receives. Every output is bounded by its buffer.
#pragma once

#include <cstddef>

constexpr size_t kRequestIdSize = 128;
constexpr size_t kQuerySize = 1024;
constexpr size_t kPostBodySize = 30720;
constexpr int kPostBodyMaxLines = 128;
constexpr size_t kUploadNameSize = 128;
constexpr size_t kUploadParamSize = 256;
constexpr size_t kUploadTextSize = 1088;

// Copies src into dst with every occurrence of `from` replaced by `to`, left to right, never
// re-scanning replaced text. The result is cut to dst_size - 1 characters. Returns its length.
size_t strrpl(char* dst, size_t dst_size, const char* src, const char* from, const char* to);

// "/1010", "/6082" and "/2079" receive "temp & <query>" whatever was uploaded.
bool is_special_upload_id(const char* id);

// The client file name without any directory part ("/" and "\" both separate).
void upload_base_name(const char* client_name, char* out, size_t out_size);

// The name the upload is stored under: the base name without control bytes and separators;
// "upload_<now><ext>" (or "upload_<now>") when the base name is empty, too long, holds "..",
// is "." or nothing remains of it.
void upload_safe_name(const char* base_name, long now, char* out, size_t out_size);

// "upload_<now><ext>" ("upload_<now>" when the base name has no extension of at most 31
// characters): the name an upload takes when its safe name is refused or taken.
void upload_fallback_name(const char* base_name, long now, char* out, size_t out_size);

// "upload_<now>_XXXXXX<ext>", a pattern for mkstemps: the name an upload takes when the
// fallback name is taken too. Returns the length of the extension after the six "X".
int upload_unique_pattern(const char* base_name, long now, char* out, size_t out_size);

// The value that follows "param:" in the query, up to the next "&"; false when there is none.
bool upload_query_param(const char* query, char* out, size_t out_size);

// The temporary path with its last component replaced by the safe name; false when the path
// holds no "/".
bool upload_target_path(const char* temp_path, const char* safe_name, char* out, size_t out_size);
