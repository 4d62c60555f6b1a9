/*
 * Keeps the installed gates and the session user as process-wide state; each check calls its gate
 * when one is installed and admits otherwise.
 */
#include "frontend/request_gate.h"

#include <cstdio>

namespace {

RequestGate g_gate = nullptr;
RequestTextGate g_text_gate = nullptr;
char g_session_user[64] = "";

}  // namespace

void cgi_install_request_gate(RequestGate gate) {
    g_gate = gate;
}

GateVerdict cgi_check_request(const char* id) {
    return g_gate ? g_gate(id) : GateVerdict::Admit;
}

void cgi_install_request_text_gate(RequestTextGate gate) {
    g_text_gate = gate;
}

GateVerdict cgi_check_request_text(const char* id, const char* text) {
    return g_text_gate ? g_text_gate(id, text) : GateVerdict::Admit;
}

void cgi_set_session_user(const char* name) {
    // Null clears the name; a longer name is cut to 63 characters.
    std::snprintf(g_session_user, sizeof g_session_user, "%s", name ? name : "");
}

const char* cgi_session_user() {
    return g_session_user;
}
