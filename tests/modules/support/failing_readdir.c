/* Linked into a test copy of nvr.cgi: every directory read fails once its folder is open, as a
 * readdir() with 32-bit offsets does on a folder whose entries carry 64-bit ones (EOVERFLOW).
 * The program's own calls bind to these definitions ahead of the C library's. Both names are
 * defined: with 64-bit file offsets a 32-bit build calls readdir64. Both declarations are
 * wanted here, so the build's 64-bit offsets and times (which go together) are set aside. */
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS
#define _LARGEFILE64_SOURCE 1
#include <dirent.h>
#include <errno.h>
#include <stddef.h>

struct dirent* readdir(DIR* dir) {
    (void)dir;
    errno = EOVERFLOW;
    return NULL;
}

struct dirent64* readdir64(DIR* dir) {
    (void)dir;
    errno = EOVERFLOW;
    return NULL;
}
