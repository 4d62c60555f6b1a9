#include "frontend/request_state.h"

namespace {

// Constant-initialised: registrations at static initialisation may come in any order.
struct ResetList {
    RequestStateReset resets[kMaxRequestStateResets];
    int count;
};
ResetList g_resets;

}  // namespace

bool cgi_register_request_reset(RequestStateReset reset) {
    if (reset == nullptr || g_resets.count >= kMaxRequestStateResets)
        return false;
    g_resets.resets[g_resets.count++] = reset;
    return true;
}

void cgi_reset_request_state() {
    for (int i = 0; i < g_resets.count; ++i) g_resets.resets[i]();
}
