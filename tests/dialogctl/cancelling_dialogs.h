#pragma once
// For tests of the cancel contract that need no dialog: while alive, every system dialog function the
// control calls answers as a cancelled dialog does, without showing anything.

#include "dialogctl/system_dialogs.h"

namespace testing_support {

class CancellingDialogs {
public:
    CancellingDialogs() : m_previous(pendlow::installSystemDialogs(&table())) {}
    ~CancellingDialogs() { pendlow::installSystemDialogs(m_previous); }
    CancellingDialogs(const CancellingDialogs&) = delete;
    CancellingDialogs& operator=(const CancellingDialogs&) = delete;

private:
    template <class Record> static BOOL cancel(Record*) { return 0; }
    static const pendlow::SystemDialogFunctions& table() {
        static const pendlow::SystemDialogFunctions functions{cancel, cancel, cancel, cancel, cancel, cancel};
        return functions;
    }
    const pendlow::SystemDialogFunctions* m_previous;
};

} // namespace testing_support
