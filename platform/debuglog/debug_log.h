// Debug lines to "/mnt/nand/cgi_log.txt":
// "[varko debug] <time>  <file>:<line> in <function>: <message>\n".
#pragma once

int cgi_log(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
