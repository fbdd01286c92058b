#pragma once
// The few calls of the print service's client library that the toolkit's print support does not offer
// (a queue's device address, its resident fonts), loaded the first time they are needed rather than with
// the library: a host that loads the control and never prints does not take in the client library and
// everything it brings (toolkit side, not part of the C interface).

#include <cups/cups.h>
#include <cups/ppd.h>

namespace platform::sysdlg {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct CupsClient {
    decltype(&cupsGetNamedDest) getNamedDest;
    decltype(&cupsGetDests) getDests;
    decltype(&cupsGetOption) getOption;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsGetPPD) getPPD;
    decltype(&ppdOpenFile) openPPD;
    decltype(&ppdClose) closePPD;
};
#pragma GCC diagnostic pop

// The client library's calls; nullptr when it is not installed.
const CupsClient* cupsClient();

} // namespace platform::sysdlg
