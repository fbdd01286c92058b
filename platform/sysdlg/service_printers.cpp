/*
 * Reads queues and their defaults straight from the print service's client library, with no need
 * of the toolkit. It keeps no state: each call asks again, copies what it needs and frees the
 * records it was given. A queue goes by one text, which nameOf puts together and find takes apart.
 * Without the client library the results are empty.
 */
#include "platform/sysdlg/service_printers.h"

#include "platform/sysdlg/cups_client.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::sysdlg {

namespace {

// An instance follows a slash: queue office with instance draft becomes office/draft.
std::string nameOf(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance && *dest.instance)
        name += "/" + std::string(dest.instance);
    return name;
}

// One queue of the service, freed when it goes.
struct NamedDest {
    const CupsClient* cups = nullptr;
    cups_dest_t* dest = nullptr;
    ~NamedDest() {
        if (dest)
            cups->freeDests(1, dest);
    }
    // The text belongs to the record, so it must be copied before the NamedDest goes.
    const char* option(const char* name) const { return cups->getOption(name, dest->num_options, dest->options); }
};

std::unique_ptr<NamedDest> find(const std::string& queue) {
    const CupsClient* cups = cupsClient();
    if (!cups)
        return nullptr;
    const std::size_t slash = queue.find('/');
    // Without a slash this is the whole text, and the null instance below asks for the plain
    // queue.
    const std::string name = queue.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : queue.substr(slash + 1);
    cups_dest_t* dest = cups->getNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest)
        return nullptr;
    return std::unique_ptr<NamedDest>(new NamedDest{cups, dest});
}

std::string optionOf(const std::string& queue, const char* option) {
    const auto dest = find(queue);
    const char* value = dest ? dest->option(option) : nullptr;
    // A missing queue and a missing option both give an empty text.
    return value ? value : "";
}

} // namespace

std::vector<std::string> serviceQueues() {
    std::vector<std::string> names;
    const CupsClient* cups = cupsClient();
    if (!cups)
        return names;
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests(&dests);
    for (int i = 0; i < count; ++i)
        names.push_back(nameOf(dests[i]));
    cups->freeDests(count, dests);
    return names;
}

std::optional<std::string> serviceStartingQueue() {
    const CupsClient* cups = cupsClient();
    if (!cups)
        return std::nullopt;
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests(&dests);
    std::optional<std::string> chosen;
    // The first default ends the search; without one the first queue is taken, and with no queues
    // the result stays empty.
    for (int i = 0; i < count && !chosen; ++i)
        if (dests[i].is_default)
            chosen = nameOf(dests[i]);
    if (!chosen && count > 0)
        chosen = nameOf(dests[0]);
    cups->freeDests(count, dests);
    return chosen;
}

std::optional<PrintSettings> serviceSettings(const std::string& queue) {
    const auto dest = find(queue);
    if (!dest)
        return std::nullopt;
    // Options the queue does not set keep the values PrintSettings starts with, as do paper size,
    // quality, colour and bin, which are not read here.
    PrintSettings s;
    s.deviceName = queue;
    if (const char* orientation = dest->option("orientation-requested"))
        s.orientation = std::strcmp(orientation, "4") == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (const char* sides = dest->option("sides"))
        s.duplex = std::strcmp(sides, "two-sided-long-edge") == 0    ? DMDUP_VERTICAL
                   : std::strcmp(sides, "two-sided-short-edge") == 0 ? DMDUP_HORIZONTAL
                                                                     : DMDUP_SIMPLEX;
    // Text that is not a number converts to 0 and leaves the count alone.
    if (const char* copies = dest->option("copies"); copies && std::atoi(copies) > 0)
        s.copies = SHORT(std::atoi(copies));
    return s;
}

std::string serviceMakeAndModel(const std::string& queue) {
    return optionOf(queue, "printer-make-and-model");
}

std::string serviceDeviceUri(const std::string& queue) {
    return optionOf(queue, "device-uri");
}

} // namespace platform::sysdlg
