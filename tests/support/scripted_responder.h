#pragma once
// A responder for tests: answers each kind of modal request with a scripted function and records every
// request of a scripted kind, in order. A request of a kind with no script fails the test and gets a
// default answer, so that a fault shows as a failure rather than a dialog waiting for a user who never
// comes. Installed for its lifetime.

#include "platform/core/responder.h"

#include <any>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

namespace testing_support {

class ScriptedResponder final : public platform::Responder {
public:
    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    template <class Request>
    void on(std::function<typename Request::Answer(const Request&)> script) {
        m_scripts[std::type_index(typeid(Request))] = [this, script](const void* request, void* answer) {
            const auto& typed = *static_cast<const Request*>(request);
            m_log.emplace_back(std::type_index(typeid(Request)), typed);
            *static_cast<typename Request::Answer*>(answer) = script(typed);
        };
    }

    // Answers every request of this kind with the same answer.
    template <class Request>
    void always(typename Request::Answer answer) {
        on<Request>([answer](const Request&) { return answer; });
    }

    // The requests of this kind asked so far, oldest first.
    template <class Request>
    std::vector<Request> asked() const {
        std::vector<Request> out;
        for (const auto& [kind, request] : m_log) {
            if (kind == std::type_index(typeid(Request)))
                out.push_back(std::any_cast<Request>(request));
        }
        return out;
    }

    // Number of requests of all kinds asked so far.
    std::size_t count() const { return m_log.size(); }
    void clear() { m_log.clear(); }

    bool respond(std::type_index kind, const void* request, void* answer) override;

private:
    std::map<std::type_index, std::function<void(const void*, void*)>> m_scripts;
    std::vector<std::pair<std::type_index, std::any>> m_log;
    platform::Responder* m_previous;
};

} // namespace testing_support
