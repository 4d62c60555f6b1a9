// The check every request passes before its handler runs. The front end knows nothing of rights
// or sessions: the operation modules install the gate before main runs, and the entry asks it
// once per request whose id is registered, before the request's body is read. A refused request
// gets the status of the verdict and an empty body; no handler runs.
#pragma once

enum class GateVerdict {
    Admit,
    NoSession,  // "Status: 401": no valid session
    NoRight,    // "Status: 403": the session's user lacks the right the id needs
};

using RequestGate = GateVerdict (*)(const char* id);

// Installs the gate (one per program; a later call replaces it). Without one every request is
// admitted.
void cgi_install_request_gate(RequestGate gate);
// The installed gate's verdict on a registered id.
GateVerdict cgi_check_request(const char* id);

// The second check, once the request text is built and before it is dispatched: a request may
// need more than its id's right (a user allowed live view of some channels only). The same
// verdicts; a refused request is answered like one refused by the first check, and no handler
// runs. Without one every text is admitted.
using RequestTextGate = GateVerdict (*)(const char* id, const char* text);
void cgi_install_request_text_gate(RequestTextGate gate);
GateVerdict cgi_check_request_text(const char* id, const char* text);

// The user of the session the gate admitted the request with (for the operation log record);
// "" when no session named one.
void cgi_set_session_user(const char* name);
const char* cgi_session_user();
