#pragma once
// The font dialog's window (toolkit side): face, style (the family's own faces) and size lists with their edit boxes, the
// effects (strike-out, underline, colour) when the record asks for them, and a sample. OK is taken only
// for a choice that refusal() (font_choice.h) accepts; otherwise the dialog says why and stays open.

#include "platform/sysdlg/font_choice.h"
#include "platform/sysdlg/font_faces.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace platform::sysdlg {

class FontPicker final : public QDialog {
public:
    FontPicker(const FontDialogRequest& request, std::vector<std::string> offered, QWidget* parent = nullptr);

    FontChoice choice() const;
    void done(int result) override;

private:
    void showSample();
    // Lists the faces of the family in the face box, keeping the style chosen where the family has it,
    // else the face closest to it.
    void listFaces();

    const CHOOSEFONTA m_record;
    const std::vector<std::string> m_offered;
    std::string m_listedFamily;
    std::vector<FontFace> m_faceStyles; // the style list's faces, row by row
    QLineEdit* m_faceEdit;
    QListWidget* m_faces;
    QListWidget* m_styles;
    QLineEdit* m_sizeEdit;
    QListWidget* m_sizes;
    QCheckBox* m_strikeOut = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_color = nullptr;
    QLabel* m_sample;
    QLabel* m_problem;
};

// The sixteen colours the colour box offers, as COLORREFs with their names.
struct NamedColor {
    COLORREF value;
    const char* name;
};
const std::vector<NamedColor>& fontColors();

} // namespace platform::sysdlg
