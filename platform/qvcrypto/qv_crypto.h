// The encryption library: decryption of the packages the web pages upload.
#pragma once

// Decrypts a customisation package: AES-256 in CBC mode, the key the key text (at most 32
// characters) padded with zero bytes to 32, the first 16 bytes of `cipher` the initial vector,
// then whole blocks ending in PKCS#7 padding. Writes at most cipher_length - 16 bytes to out.
// Returns the plain length, or -1 for a null argument, a length that is no whole number of
// blocks after the vector, or padding that does not check (a wrong key, almost always).
int aesDecryWeb(const unsigned char* cipher, int cipher_length, const char* key,
                unsigned char* out);
