/*
 * Stands in for the user while it is installed: each modal request goes to the script stored for
 * its kind, and destruction puts the previous responder back.
 */
#include "support/scripted_responder.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedResponder::ScriptedResponder() : m_previous(platform::installResponder(this)) {}

// Nested responders must end in reverse order, since each restores the one it found.
ScriptedResponder::~ScriptedResponder() { platform::installResponder(m_previous); }

bool ScriptedResponder::respond(std::type_index kind, const void* request, void* answer) {
    auto it = m_scripts.find(kind);
    if (it == m_scripts.end()) {
        ADD_FAILURE() << "unexpected modal request of kind " << kind.name();
        return true; // the default-constructed answer stands
    }
    it->second(request, answer);
    return true;
}

} // namespace testing_support
