// Linked into the plain-C host: every dialog the control shows is cancelled at once, as a user would
// cancel it, so that the host's run goes through the cancel contract without a window waiting for a
// user. Every request's default answer is its cancel; the responder leaves it as it is.

#include "platform/core/responder.h"

namespace {

class CancelEverything final : public platform::Responder {
public:
    CancelEverything() { platform::installResponder(this); }
    bool respond(std::type_index, const void*, void*) override { return true; }
};

CancelEverything cancelEverything;

} // namespace
