// A test build of the entry function whose module tables hold echo handlers: each answers the
// request text it received, so that tests see exactly what the entry built.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/cgic.h"
#include "frontend/request_gate.h"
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

// Keeps the upload it received: moves it to its path plus ".kept", then echoes.
int keep_upload(char* text) {
    std::string path(text, std::strcspn(text, " "));
    std::rename(path.c_str(), (path + ".kept").c_str());
    return echo_text(text);
}

// Echoes, then waits for the signal that ends the process.
int echo_and_hold(char* text) {
    echo_text(text);
    std::fflush(cgiOut);
    for (;;) pause();
}

// Echoes, then ends the process from inside the handler.
int echo_and_exit(char* text) {
    echo_text(text);
    std::fflush(cgiOut);
    std::exit(0);
}

// Refuses "/no401" without a session and "/no403" without the right; admits every other id.
GateVerdict echo_gate(const char* id) {
    if (std::strcmp(id, "/no401") == 0)
        return GateVerdict::NoSession;
    if (std::strcmp(id, "/no403") == 0)
        return GateVerdict::NoRight;
    if (std::strncmp(id, "/no", 3) == 0)
        std::abort();  // the gate is asked about registered ids only
    return GateVerdict::Admit;
}

__attribute__((constructor)) void install_echo_gate() {
    cgi_install_request_gate(echo_gate);
}

constexpr std::span<const WebReq> kNoRequests{};
constexpr WebReq kFirstTable[] = {{"/echo", echo_text}, {"/7001", echo_text}};
constexpr WebReq kLastTable[] = {
    {"/1010", echo_unread_body}, {"/6082", echo_text},     {"/2079", echo_text},
    {"/1019", echo_text},        {"/oem", echo_text},      {"/up", echo_text},
    {"/keep", keep_upload},      {"/hold", echo_and_hold}, {"/quit", echo_and_exit},
    {"/no401", echo_text},       {"/no403", echo_text},
};

}  // namespace

// The eleven modules, with the echo tables first and last.
#define ECHO_MODULE(name, table)                                                              \
    const ModuleDecl& name##_module() {                                                       \
        static const ModuleDecl decl{#name, std::span<const WebReq>(table), {}, {}, nullptr}; \
        return decl;                                                                          \
    }
ECHO_MODULE(quick, kFirstTable)
ECHO_MODULE(alarm, kNoRequests)
ECHO_MODULE(camera, kNoRequests)
ECHO_MODULE(network, kNoRequests)
ECHO_MODULE(ptz, kNoRequests)
ECHO_MODULE(record, kNoRequests)
ECHO_MODULE(status, kNoRequests)
ECHO_MODULE(storage, kNoRequests)
ECHO_MODULE(stream, kNoRequests)
ECHO_MODULE(system, kNoRequests)
ECHO_MODULE(video, kLastTable)
