// The request registry: request ids ("/7000", "/json", "/vb.htm") bound to their handlers.
// Every module holds one constant table of WebReq rows; the registry is filled before main
// runs and emptied after it returns.
#pragma once

#include <cstddef>

#include "platform/layout.h"

// A request handler receives the request text (never null, possibly empty) and writes the
// whole response itself; its result is not read.
using WebReqHandler = int (*)(char* text);

struct WebReq {
    char id[8];  // "/" and up to six more characters
    WebReqHandler handler;
};
// 12 bytes on the recorder: the id and the handler's address.
static_assert(offsetof(WebReq, handler) == 8);
static_assert(sizeof(WebReq) == nvr::on_word_size(12, 16));
static_assert(alignof(WebReq) == nvr::on_word_size(4, 8));

constexpr int MAX_WEBREQ_COUNT = 512;

int WebResRegister(const WebReq* table, int count);
int WebResUnregister(const WebReq* table, int count);
WebReq* FindWebRes(const char* id);
int DispatchWebReq(const char* id, char* text);
// True when DispatchWebReq would call a handler for this id.
bool WebResIsRegistered(const char* id);

// Test access: how many slots are in use, and the slot at an index.
int WebResUsedCount();
const WebReq* WebResSlot(int index);
