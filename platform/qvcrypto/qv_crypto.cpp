/*
 * Decrypts an uploaded package with nettle's AES-256 in CBC mode: the first block is taken as the
 * vector, the remaining blocks decrypt into out, and the trailing PKCS#7 padding is checked and
 * left out of the returned length.
 */
#include "platform/qvcrypto/qv_crypto.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <cstring>

namespace {

constexpr int kBlock = AES_BLOCK_SIZE;
constexpr std::size_t kKeyTextMax = 32;

}  // namespace

int aesDecryWeb(const unsigned char* cipher, int cipher_length, const char* key,
                unsigned char* out) {
    // At least two blocks are required, so at least one block is decrypted and out[length - 1]
    // exists.
    if (cipher == nullptr || key == nullptr || out == nullptr || cipher_length < 2 * kBlock ||
        cipher_length % kBlock != 0) {
        return -1;
    }
    uint8_t key_bytes[AES256_KEY_SIZE] = {};
    std::memcpy(key_bytes, key, strnlen(key, kKeyTextMax));
    aes256_ctx context;
    aes256_set_decrypt_key(&context, key_bytes);
    uint8_t vector[kBlock];
    std::memcpy(vector, cipher, kBlock);
    int length = cipher_length - kBlock;
    cbc_decrypt(&context, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), kBlock, vector,
                static_cast<std::size_t>(length), out, cipher + kBlock);
    // The last plain byte gives the pad length. For 48 cipher bytes, 32 are decrypted; a last byte
    // of 3 requires the last three bytes to be 3, and 29 is returned.
    int pad = out[length - 1];
    if (pad < 1 || pad > kBlock)
        return -1;
    for (int i = length - pad; i < length; ++i) {
        if (out[i] != pad)
            return -1;
    }
    return length - pad;
}
