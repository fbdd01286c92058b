/*
 * One process-wide pointer holds the responder; installing swaps it and returns the old one for
 * later restoring.
 */
#include "platform/core/responder.h"

namespace platform {

namespace {
Responder* g_responder = nullptr;
}

Responder* installResponder(Responder* responder) {
    Responder* previous = g_responder;
    g_responder = responder;
    return previous;
}

Responder* installedResponder() { return g_responder; }

} // namespace platform
