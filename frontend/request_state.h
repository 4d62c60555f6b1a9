// State that lives for one request. A CGI process serves one request and ends, so nothing here
// matters to it; a persistent process (FastCGI) serves many, and before each request everything
// a former one set must be as a fresh process has it. The front end puts its own state back
// (captured environment, form entries, answer stream, session user, upload files); the layers
// above register what they keep (the daemon link, a module's reply flags) with
// NVR_RESET_AFTER_REQUEST, which runs at static initialisation, before main.
#pragma once

using RequestStateReset = void (*)();

// Registers a function that puts some state back as a fresh process has it. Runs after every
// request of a persistent process, in the order registered. At most kMaxRequestStateResets;
// false (and nothing registered) past that.
constexpr int kMaxRequestStateResets = 64;
bool cgi_register_request_reset(RequestStateReset reset);

// Runs every registered reset.
void cgi_reset_request_state();

#define NVR_RESET_CONCAT_INNER(a, b) a##b
#define NVR_RESET_CONCAT(a, b) NVR_RESET_CONCAT_INNER(a, b)
#define NVR_RESET_AFTER_REQUEST(function)                                               \
    [[maybe_unused]] static const bool NVR_RESET_CONCAT(nvr_request_reset_, __LINE__) = \
        cgi_register_request_reset(function)
