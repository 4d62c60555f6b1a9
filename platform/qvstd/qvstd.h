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
