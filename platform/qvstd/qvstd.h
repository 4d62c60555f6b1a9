// The standard-services library: small text services shared by the pages.
#pragma once

// Percent-encodes `text` into out (size bytes, always NUL-terminated): letters, digits and
// "-_.~" stay as they are, every other byte becomes "%XX" (upper-case hex). An escape is never
// split: the text ends before the first character whose encoding no longer fits. Returns the
// length written, or -1 (nothing written) for a null argument or a size below 1.
int get_url_encode(const char* text, char* out, int size);

// Decodes the "%XX" escapes of `text` into out (size bytes, always NUL-terminated), cut to
// size - 1 bytes. A "%" not followed by two hex digits, and "%00" (which would end the text),
// are copied as they stand; "+" stays "+" (the pages encode a space as "%20", and a "+" typed
// into a password must survive). Returns the length written, or -1 (nothing written) for a
// null argument or a size below 1.
int get_url_decode(const char* text, char* out, int size);

// Decodes standard Base64 (blanks and line breaks skipped, "=" ends it) from text[0..length)
// into out (size bytes): the byte count, or -1 for a character outside the alphabet, a cut
// group or an output too small.
int qv_base64_decode(const char* text, int length, unsigned char* out, int size);

// Encodes data[0..length) in URL-safe Base64 ("-" and "_", no padding) into out (size bytes,
// NUL-terminated): the text's length, or -1 (nothing usable written) when it does not fit.
int base64EncodeUrl(const unsigned char* data, int length, char* out, int size);
// Decodes URL-safe Base64 text into out (size bytes, not terminated): the byte count, or -1.
int base64DecodeUrl(const char* text, unsigned char* out, int size);
