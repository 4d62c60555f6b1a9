// A test build of the entry function whose module tables hold echo handlers: each answers the
// request text it received, so that tests see exactly what the entry built.
#include <cstdio>

#include "frontend/cgic.h"
#include "modules/module_tables.h"

namespace {

int echo_text(char* text) {
    std::fprintf(cgiOut, "Content-type: text/plain\r\n\r\n[%s]", text);
    return 0;
}

// "/1010" reads its body itself: answers how many bytes were left on standard input.
int echo_unread_body(char* text) {
    long unread = 0;
    while (std::fgetc(cgiIn) != EOF) unread++;
    std::fprintf(cgiOut, "Content-type: text/plain\r\n\r\n[%s] unread=%ld", text, unread);
    return 0;
}

constexpr WebReq kFirstTable[] = {{"/echo", echo_text}, {"/7001", echo_text}};
constexpr WebReq kLastTable[] = {
    {"/1010", echo_unread_body}, {"/6082", echo_text}, {"/2079", echo_text},
    {"/1019", echo_text},        {"/oem", echo_text},  {"/up", echo_text},
};

}  // namespace

std::span<const WebReq> quick_module_requests() {
    return kFirstTable;
}
std::span<const WebReq> alarm_module_requests() {
    return {};
}
std::span<const WebReq> camera_module_requests() {
    return {};
}
std::span<const WebReq> network_module_requests() {
    return {};
}
std::span<const WebReq> ptz_module_requests() {
    return {};
}
std::span<const WebReq> record_module_requests() {
    return {};
}
std::span<const WebReq> status_module_requests() {
    return {};
}
std::span<const WebReq> storage_module_requests() {
    return {};
}
std::span<const WebReq> stream_module_requests() {
    return {};
}
std::span<const WebReq> system_module_requests() {
    return {};
}
std::span<const WebReq> video_module_requests() {
    return kLastTable;
}
