#pragma once
// The one seam for everything modal. Every question the program puts to the user (message box, input
// box, the system dialogs, the editor's save dialog) is a request struct that names its Answer type.
// The platform asks the installed responder first; with none installed (production) it shows the real
// dialog. A test installs one that records the request and answers it.
//
// Contract: respond() is called on the user-interface thread with `kind` the request's type, `request`
// pointing to a const Request and `answer` to a default-constructed Request::Answer. It returns true when
// it wrote the answer, false to let the real dialog show.

#include <optional>
#include <typeindex>

namespace platform {

class Responder {
public:
    virtual ~Responder() = default;
    virtual bool respond(std::type_index kind, const void* request, void* answer) = 0;
};

// Installs `responder` (nullptr removes it); returns the one installed before. Not owned.
Responder* installResponder(Responder* responder);
Responder* installedResponder();

template <class Request>
std::optional<typename Request::Answer> askResponder(const Request& request) {
    if (Responder* responder = installedResponder()) {
        typename Request::Answer answer{};
        if (responder->respond(std::type_index(typeid(Request)), &request, &answer))
            return answer;
    }
    return std::nullopt;
}

} // namespace platform
