/*
 * Passes the arguments to cgi_main; its result becomes the exit status.
 */
#include "frontend/fastcgi_loop.h"

int main(int argc, char** argv) {
    return cgi_main(argc, argv);
}
