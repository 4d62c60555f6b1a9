// The request registry: 512 slots filled from the module tables before main runs. At most 511
// are ever used: a table is refused whole when it would bring the count to 512.
#include <cstddef>
#include <cstring>

#include "frontend/webreq.h"
#include "platform/debuglog/debug_log.h"

namespace {

// Slots and in_use flags share an index; used counts the flagged slots, and a freed slot is reset
// to an empty WebReq for reuse.
struct Registry {
    WebReq slots[MAX_WEBREQ_COUNT];
    unsigned char in_use[MAX_WEBREQ_COUNT];
    int used;
};
Registry g_registry;  // zero-initialised static storage

// An id as long as the id field or longer never matches.
bool id_equals(const WebReq& slot, const char* id) {
    return std::strlen(id) < sizeof(slot.id) && std::strcmp(slot.id, id) == 0;
}

}  // namespace

int WebResRegister(const WebReq* table, int count) {
    if (!table || count <= 0)
        return -1;
    // The whole table is counted before anything is placed, so a refused table changes nothing;
    // with 500 used, 12 entries give 512 and are refused, while 11 give 511 and are placed.
    if (g_registry.used + count >= MAX_WEBREQ_COUNT) {
        cgi_log("dispatchreq", 62, "",
                "[qen debug] WEBREQ exceeded maximum value(MAX_WEBREQ_COUNT)");
        return -1;
    }
    int placed = 0;
    // Entries fill free slots in index order, so freed slots are reused first; duplicate ids are
    // not checked, and lookups return the lowest-indexed match.
    for (int i = 0; i < MAX_WEBREQ_COUNT && placed < count; i++) {
        if (g_registry.in_use[i])
            continue;
        g_registry.slots[i] = table[placed++];
        g_registry.in_use[i] = 1;
        g_registry.used++;
    }
    return 0;
}

int WebResUnregister(const WebReq* table, int count) {
    if (!table || count <= 0)
        return -1;
    for (int i = 0; i < MAX_WEBREQ_COUNT; i++) {
        if (!g_registry.in_use[i])
            continue;
        for (int k = 0; k < count; k++) {
            // Every in-use slot whose id equals any table id is freed, duplicates included.
            if (std::strncmp(g_registry.slots[i].id, table[k].id, sizeof(table[k].id)) != 0)
                continue;
            g_registry.slots[i] = WebReq{};
            g_registry.in_use[i] = 0;
            g_registry.used--;
            break;
        }
    }
    return 0;
}

// Unlike registered_slot, this scans every slot without consulting the in_use flags.
WebReq* FindWebRes(const char* id) {
    if (!id)
        return nullptr;
    for (WebReq& slot : g_registry.slots) {
        if (id_equals(slot, id))
            return &slot;
    }
    return nullptr;
}

namespace {

// The first in-use slot holding the id, or null.
const WebReq* registered_slot(const char* id) {
    if (!id)
        return nullptr;
    for (int i = 0; i < MAX_WEBREQ_COUNT; i++) {
        if (g_registry.in_use[i] && id_equals(g_registry.slots[i], id))
            return &g_registry.slots[i];
    }
    return nullptr;
}

}  // namespace

int DispatchWebReq(const char* id, char* text) {
    const WebReq* slot = registered_slot(id);
    // -1 both for an unregistered id and for a slot without a handler.
    return slot && slot->handler ? slot->handler(text) : -1;
}

bool WebResIsRegistered(const char* id) {
    const WebReq* slot = registered_slot(id);
    // A slot without a handler counts as unregistered, as DispatchWebReq treats it.
    return slot && slot->handler;
}

int WebResUsedCount() {
    return g_registry.used;
}

const WebReq* WebResSlot(int index) {
    // Used slots need not be contiguous, so callers walk every index and skip nulls.
    if (index < 0 || index >= MAX_WEBREQ_COUNT || !g_registry.in_use[index])
        return nullptr;
    return &g_registry.slots[index];
}
