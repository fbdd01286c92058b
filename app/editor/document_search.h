#pragma once
// Searching the editor's text from the end of its selection on, as the find window needs it. A text that
// is searched in an instant is searched at once; a larger one on worker threads while the windows keep
// painting, with its progress after half a second and a Cancel (see long_operation.h).
//
// The search reads a snapshot of the text, so nothing that edits the box meanwhile can disturb it (the
// user's own input waits, but a program may edit through the accessibility bus or an edit message). A
// match found in a text that has since changed is dropped, and the search runs again from the selection
// as it now stands, in the text as it now is.

#include "platform/core/result.h"

#include <QString>
#include <QStringView>

#include <cstdint>

class QWidget;

namespace platform {
class RichTextBox;
}

namespace vostrel {

// The position of the first match of `word` (ignoring case, as RichTextBox::Find) after the box's
// selection, selected in the box; -1 when there is none, the selection then left alone. Error::cancelled()
// when the user cancelled the search, another error when it could not start. `description` heads the
// progress dialog, which is parented to `parent`.
platform::Result<std::int64_t> findAndSelect(platform::RichTextBox& box, QStringView word,
                                             const QString& description, QWidget* parent);

} // namespace vostrel
