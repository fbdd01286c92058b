/*
 * Holds the control's property values and runs its lifecycle and dialogs on them. InitProperties
 * sets defaults, ReadProperties replaces seven of the fields from a bag, and WriteProperties saves
 * the same seven. The Show methods pass this state and the borrowed host, which may be null, to
 * the function for their dialog.
 */
#include "dialogctl/user_control.h"

#include "dialogctl/color_dialog.h"
#include "dialogctl/file_dialogs.h"
#include "dialogctl/font_dialog.h"
#include "dialogctl/page_setup_dialog.h"
#include "dialogctl/printer_dialog.h"
#include "dialogctl/system_dialogs.h"

namespace pendlow {

void UserControl1::Initialize() {
    Resize();
}

void UserControl1::InitProperties() {
    m_fields.CancelError = False;
    m_fields.DefaultFilename.clear();
    m_fields.DialogTitle.clear();
    m_fields.InitialDir.clear();
    m_fields.Filter.clear();
    // The filter index starts at 1 here, while a field that neither this handler nor
    // ReadProperties has set holds 0. The two collections are left alone.
    m_fields.FilterIndex = 1;
    m_fields.MultiSelect = False;
    m_fields.FontName = u"Arial";
    m_fields.FontSize = 10;
    m_fields.FontColor = 0;
    m_fields.FontBold = False;
    m_fields.FontItalic = False;
    m_fields.FontUnderline = False;
    m_fields.FontStrikeThru = False;
}

Failure UserControl1::ReadProperties(PropertyBagAccess& bag) {
    // Committed only once all seven were read; the font fields are left as they are.
    PersistedProperties p = TRY(readPersistedProperties(bag));
    m_fields.CancelError = p.CancelError;
    m_fields.DefaultFilename = std::move(p.DefaultFilename);
    m_fields.DialogTitle = std::move(p.DialogTitle);
    m_fields.InitialDir = std::move(p.InitialDir);
    m_fields.Filter = std::move(p.Filter);
    m_fields.FilterIndex = p.FilterIndex;
    m_fields.MultiSelect = p.MultiSelect;
    return {};
}

PersistedProperties UserControl1::persisted() const {
    // The values are matched by position, so their order must follow the members of
    // PersistedProperties.
    return PersistedProperties{m_fields.CancelError, m_fields.DefaultFilename, m_fields.DialogTitle,
                               m_fields.InitialDir,  m_fields.Filter,          m_fields.FilterIndex,
                               m_fields.MultiSelect};
}

Failure UserControl1::WriteProperties(PropertyBagAccess& bag) const {
    return writePersistedProperties(bag, persisted());
}

void UserControl1::Resize() {
    if (!m_host)
        return;
    // Height first, then width, each as its own request: whatever size the host gave, the control
    // ends 375 wide and 360 high.
    const Extent given = m_host->extent();
    // With a given size of 1000 by 800 the requests are 1000 by 360, then 375 by 360.
    m_host->requestExtent({given.width, forcedHeight});
    m_host->requestExtent({forcedWidth, forcedHeight});
}

Fallible<ShowResult> UserControl1::ShowOpen() {
    return showFileDialog(m_fields, m_host, FileDialogKind::Open);
}
Fallible<ShowResult> UserControl1::ShowSave() {
    return showFileDialog(m_fields, m_host, FileDialogKind::Save);
}

Fallible<ShowResult> UserControl1::ShowFont() {
    // Takes the control itself, not m_fields, so the dialog code has to store a choice through
    // let, which can also notify the host.
    return showFontDialog(*this, m_host);
}
Fallible<ShowResult> UserControl1::ShowColor() {
    return showColorDialog(m_fields, m_host);
}
Fallible<ShowResult> UserControl1::ShowPageSetup() {
    return showPageSetupDialog(m_fields, m_host);
}
Fallible<ShowResult> UserControl1::ShowPrinter() {
    return showPrinterDialog(m_fields, m_host);
}

} // namespace pendlow
