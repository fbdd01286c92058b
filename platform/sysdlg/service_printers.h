#pragma once
// The print service's queues read with its own client library, without the toolkit (toolkit side, not
// part of the C interface): a host with no display still learns which printers there are and what the
// current one is called, so that a print dialog it asks for fails as a dialog, not as "no printer".

#include "platform/sysdlg/print_dialog_request.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::sysdlg {

// The queues, named as the toolkit names them ("queue", "queue/instance"), in the service's order; empty
// when the service or its client library is not there.
std::vector<std::string> serviceQueues();

// The queue the service has as default, else its first one.
std::optional<std::string> serviceStartingQueue();

// A queue's defaults as the service keeps them (orientation, sides and copies; the rest as a new device
// mode has them); nothing for a queue the service does not have.
std::optional<PrintSettings> serviceSettings(const std::string& queue);

// A queue's make and model, and the address of its device (file:/dev/null, ipp://host/…); empty when the
// service tells none.
std::string serviceMakeAndModel(const std::string& queue);
std::string serviceDeviceUri(const std::string& queue);

} // namespace platform::sysdlg
