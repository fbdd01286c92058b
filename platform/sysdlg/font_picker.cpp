/*
 * Builds the font dialog, keeps its edit boxes, lists and sample in step, and refuses an
 * unacceptable choice while staying open. A change in the face box or list goes through listFaces,
 * which refills the styles, and then showSample; other changes go to showSample alone. Both the
 * sample and the caller read the widgets through choice(). The rows of the style list and the
 * entries of m_faceStyles must stay in the same order, since a row number is used as an index.
 */
#include "platform/sysdlg/font_picker.h"

#include "platform/forms/accessibility.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>

#include <algorithm>
#include <optional>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FontPicker) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

// A COLORREF holds red in its lowest byte: 0x000080 is red 128 with no green or blue, the Maroon
// of the table below.
QColor qcolor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Selects the list row whose text is `text` (ignoring case), keeping the edit box as it is.
void selectRow(QListWidget* list, const QString& text) {
    // With no match the list keeps its present row, so the edit box and not the list holds the
    // answer.
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
    if (!found.isEmpty()) {
        // Without the block, currentTextChanged would run the handler that sets the edit box,
        // replacing the user's "arial" with the row's "Arial" in the middle of typing.
        const QSignalBlocker quiet(list);
        list->setCurrentItem(found.first());
        list->scrollToItem(found.first());
    }
}

} // namespace

// The names stay untranslated here and go through Texts::tr when the colour box is filled, so the
// table, built once, does not depend on the language.
const std::vector<NamedColor>& fontColors() {
    static const std::vector<NamedColor> colors = {
        {0x000000, QT_TRANSLATE_NOOP("FontPicker", "Black")},
        {0x000080, QT_TRANSLATE_NOOP("FontPicker", "Maroon")},
        {0x008000, QT_TRANSLATE_NOOP("FontPicker", "Green")},
        {0x008080, QT_TRANSLATE_NOOP("FontPicker", "Olive")},
        {0x800000, QT_TRANSLATE_NOOP("FontPicker", "Navy")},
        {0x800080, QT_TRANSLATE_NOOP("FontPicker", "Purple")},
        {0x808000, QT_TRANSLATE_NOOP("FontPicker", "Teal")},
        {0x808080, QT_TRANSLATE_NOOP("FontPicker", "Gray")},
        {0xC0C0C0, QT_TRANSLATE_NOOP("FontPicker", "Silver")},
        {0x0000FF, QT_TRANSLATE_NOOP("FontPicker", "Red")},
        {0x00FF00, QT_TRANSLATE_NOOP("FontPicker", "Lime")},
        {0x00FFFF, QT_TRANSLATE_NOOP("FontPicker", "Yellow")},
        {0xFF0000, QT_TRANSLATE_NOOP("FontPicker", "Blue")},
        {0xFF00FF, QT_TRANSLATE_NOOP("FontPicker", "Fuchsia")},
        {0xFFFF00, QT_TRANSLATE_NOOP("FontPicker", "Aqua")},
        {0xFFFFFF, QT_TRANSLATE_NOOP("FontPicker", "White")},
    };
    return colors;
}

// The widgets come first, then the connections, then the starting values. selectRow silences the
// lists, so the start sets each edit box itself and calls listFaces directly. The strikeout,
// underline and colour widgets are created only with CF_EFFECTS, and later code tests for them
// before use.
FontPicker::FontPicker(const FontDialogRequest& request, std::vector<std::string> offered, QWidget* parent)
    : QDialog(parent), m_record(request.record), m_offered(std::move(offered)) {
    setWindowTitle(Texts::tr("Font"));
    setObjectName(QStringLiteral("fontDialog"));
    auto* grid = new QGridLayout(this);

    m_faceEdit = new QLineEdit(this);
    m_faceEdit->setObjectName(QStringLiteral("faceEdit"));
    m_faces = new QListWidget(this);
    m_faces->setObjectName(QStringLiteral("faceList"));
    m_faces->setAccessibleName(Texts::tr("Font:"));
    for (const std::string& face : m_offered)
        m_faces->addItem(qt(face));
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("styleList"));
    m_styles->setAccessibleName(Texts::tr("Font style:"));
    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
    m_sizes = new QListWidget(this);
    m_sizes->setObjectName(QStringLiteral("sizeList"));
    m_sizes->setAccessibleName(Texts::tr("Size:"));
    const SizeRange range = sizeRange(m_record);
    // Every half point of a limited range; the common sizes of an open one.
    if (m_record.Flags & CF_LIMITSIZE) {
        // A range of 8 to 10 points runs from 80 to 100 and gives five rows: 8, 8.5, 9, 9.5 and
        // 10. A reversed range gives none.
        for (int tenths = range.min; tenths <= range.max; tenths += 5)
            m_sizes->addItem(qt(pointSizeText(tenths)));
    } else {
        for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            m_sizes->addItem(QString::number(points));
    }

    // The buddy receives the focus when the caption's "&" shortcut is pressed. The captions are
    // marked with QT_TRANSLATE_NOOP at the calls because tr sees a variable here, which the text
    // extraction cannot follow.
    auto labelled = [this](const char* text, QWidget* buddy) {
        auto* label = new QLabel(Texts::tr(text), this);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(labelled(QT_TRANSLATE_NOOP("FontPicker", "&Font:"), m_faceEdit), 0, 0);
    grid->addWidget(m_faceEdit, 1, 0);
    grid->addWidget(m_faces, 2, 0);
    grid->addWidget(labelled(QT_TRANSLATE_NOOP("FontPicker", "Font st&yle:"), m_styles), 0, 1);
    // Styles have no edit box, so their list spans the rows of both the edit boxes and the lists
    // beside it.
    grid->addWidget(m_styles, 1, 1, 2, 1);
    grid->addWidget(labelled(QT_TRANSLATE_NOOP("FontPicker", "&Size:"), m_sizeEdit), 0, 2);
    grid->addWidget(m_sizeEdit, 1, 2);
    grid->addWidget(m_sizes, 2, 2);

    int row = 3;
    if (m_record.Flags & CF_EFFECTS) {
        auto* effects = new QGroupBox(Texts::tr("Effects"), this);
        auto* box = new QGridLayout(effects);
        m_strikeOut = new QCheckBox(Texts::tr("Stri&keout"), effects);
        m_strikeOut->setObjectName(QStringLiteral("strikeOut"));
        m_underline = new QCheckBox(Texts::tr("&Underline"), effects);
        m_underline->setObjectName(QStringLiteral("underline"));
        m_color = new QComboBox(effects);
        m_color->setObjectName(QStringLiteral("colorBox"));
        // Named by its caption; the colour shown is its value (asked for before anything makes its
        // interface).
        platform::readByName(m_color);
        m_color->setAccessibleName(Texts::tr("Color:"));
        for (const NamedColor& color : fontColors()) {
            QPixmap swatch(12, 12);
            swatch.fill(qcolor(color.value));
            // The value is stored as uint, the type that findData below searches for and choice()
            // reads back.
            m_color->addItem(QIcon(swatch), Texts::tr(color.name), uint(color.value));
        }
        const int start = m_color->findData(uint(m_record.rgbColors & 0xFFFFFF));
        if (start >= 0) {
            m_color->setCurrentIndex(start);
        } else {
            // A colour outside the table gets an entry of its own, so pressing OK without touching
            // the box returns the caller's colour and not a neighbour.
            m_color->addItem(Texts::tr("Custom"), uint(m_record.rgbColors & 0xFFFFFF));
            m_color->setCurrentIndex(m_color->count() - 1);
        }
        box->addWidget(m_strikeOut, 0, 0);
        box->addWidget(m_underline, 1, 0);
        auto* colorLabel = new QLabel(Texts::tr("&Color:"), effects);
        colorLabel->setBuddy(m_color);
        box->addWidget(colorLabel, 2, 0);
        box->addWidget(m_color, 3, 0);
        grid->addWidget(effects, row, 0);
    }
    m_sample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setMinimumSize(160, 60);
    m_sample->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_sample, row, 1, 1, 2);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    // The effects and the sample share row 3; the increments put the problem text in row 4 and the
    // buttons in row 5.
    grid->addWidget(m_problem, ++row, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, ++row, 0, 1, 3);
    // accept() ends in the virtual done(), so the OK button passes through the checks there.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A list row fills its edit box; typing selects the matching row.
    connect(m_faces, &QListWidget::currentTextChanged, this, [this](const QString& face) {
        // setText does not emit textEdited, so this does not set off the edit box's handler. It
        // must come before listFaces, which reads the family from the edit box.
        m_faceEdit->setText(face);
        listFaces();
        showSample();
    });
    connect(m_faceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        selectRow(m_faces, text);
        listFaces();
        showSample();
    });
    connect(m_sizes, &QListWidget::currentTextChanged, this, [this](const QString& size) {
        m_sizeEdit->setText(size);
        showSample();
    });
    connect(m_sizeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        selectRow(m_sizes, text);
        showSample();
    });
    connect(m_styles, &QListWidget::currentRowChanged, this, [this] { showSample(); });
    for (QCheckBox* box : {m_strikeOut, m_underline}) {
        if (box)
            connect(box, &QCheckBox::toggled, this, [this] { showSample(); });
    }
    if (m_color)
        connect(m_color, &QComboBox::currentIndexChanged, this, [this] { showSample(); });

    // The starting font.
    const LOGFONTA& start = request.logFont;
    m_faceEdit->setText(qt(request.startFace));
    selectRow(m_faces, qt(request.startFace));
    listFaces();
    {
        // A weight of 0 counts as regular. The result is an element of m_faceStyles itself, so its
        // distance from the start of the vector is its row.
        const FontFace& closest = closestFace(m_faceStyles, int(start.lfWeight ? start.lfWeight : FW_NORMAL),
                                              start.lfItalic != 0);
        m_styles->setCurrentRow(int(&closest - m_faceStyles.data()));
    }
    const QString size = qt(pointSizeText(startingPointSize(m_record, start)));
    m_sizeEdit->setText(size);
    // A size missing from the list, such as 13 in the common sizes, selects no row and stays in
    // the edit box.
    selectRow(m_sizes, size);
    if (m_strikeOut) {
        m_strikeOut->setChecked(start.lfStrikeOut != 0);
        m_underline->setChecked(start.lfUnderline != 0);
    }
    showSample();
}

// A face that is not offered is returned as typed, for refusal to judge. An unreadable size
// becomes 0, which showSample takes as no size.
FontChoice FontPicker::choice() const {
    FontChoice c;
    c.face = m_faceEdit->text().trimmed().toStdString();
    if (auto offered = offeredFace(c.face, m_offered))
        c.face = *offered;
    c.pointSize = parsePointSize(m_sizeEdit->text().toStdString()).value_or(0);
    const int row = m_styles->currentRow();
    // With no style row selected the defaults of FontChoice stand: weight 400, upright, normal
    // width and an empty style name.
    if (row >= 0 && std::size_t(row) < m_faceStyles.size()) {
        const FontFace& face = m_faceStyles[std::size_t(row)];
        c.weight = face.weight;
        c.italic = face.italic;
        c.width = face.width;
        c.style = face.style;
    }
    c.underline = m_underline && m_underline->isChecked();
    c.strikeOut = m_strikeOut && m_strikeOut->isChecked();
    c.color = m_color ? COLORREF(m_color->currentData().toUInt()) : 0;
    return c;
}

// Cancel passes straight through; an accepted result has to satisfy the size rule first and then
// the rules for the whole choice.
void FontPicker::done(int result) {
    if (result == QDialog::Accepted) {
        // A size that is no whole or half number of points is told as such, not as out of range.
        auto why = sizeRefusal(parsePointSize(m_sizeEdit->text().toStdString()), m_record);
        if (!why)
            why = refusal(choice(), m_record, m_offered);
        if (why) {
            const QString sentence = Texts::tr(why->sentence);
            // Only the range sentence has places for values, and arg fills both in one call: 80
            // and 720 read as "between 8 and 72 points".
            m_problem->setText(why->smallest.empty() ? sentence
                                                     : sentence.arg(qt(why->smallest), qt(why->largest)));
            return; // stays open, as the user has to choose again
        }
    }
    QDialog::done(result);
}

// Runs on each edit of the face box, so half-typed names arrive here too. A name fontconfig does
// not know gets the single "Regular" row from facesOf.
void FontPicker::listFaces() {
    const std::string typed = m_faceEdit->text().trimmed().toStdString();
    const std::string family = offeredFace(typed, m_offered).value_or(typed);
    // The same family in another case resolves to the same offered name, so the style list and its
    // selection are left alone.
    if (family == m_listedFamily && !m_faceStyles.empty())
        return;
    const int row = m_styles->currentRow();
    // Copied by value, because the vector it comes from is replaced below.
    const std::optional<FontFace> before =
        row >= 0 && std::size_t(row) < m_faceStyles.size() ? std::optional(m_faceStyles[std::size_t(row)]) : std::nullopt;
    m_listedFamily = family;
    m_faceStyles = facesOf(family);
    // Clearing the list would otherwise emit currentRowChanged and run showSample while rows and
    // m_faceStyles disagree. The callers refresh the sample themselves afterwards.
    const QSignalBlocker quiet(m_styles);
    m_styles->clear();
    for (const FontFace& face : m_faceStyles)
        m_styles->addItem(qt(face.style));
    // The first call, from the constructor, has no earlier style to keep; the constructor selects
    // the row itself.
    if (!before)
        return;
    const auto same = std::find_if(m_faceStyles.begin(), m_faceStyles.end(),
                                   [&](const FontFace& f) { return f.style == before->style; });
    // Going from "Bold Italic" to a family with just "Regular" and "Oblique" finds no equal name,
    // and the closest face is "Oblique", since slant counts first.
    const FontFace& kept = same != m_faceStyles.end() ? *same : closestFace(m_faceStyles, before->weight, before->italic);
    m_styles->setCurrentRow(int(&kept - m_faceStyles.data()));
}

// Draws the sample from choice(), so it shows what OK would hand over, including a face name that
// is not yet complete.
void FontPicker::showSample() {
    const FontChoice c = choice();
    QFont font(qt(c.face));
    // Qt takes no point size of zero or less, so an unreadable size leaves the font's default size
    // in place.
    if (c.pointSize > 0)
        font.setPointSizeF(c.pointSize / 10.0);
    font.setWeight(QFont::Weight(std::clamp(c.weight, 1, 1000)));
    font.setItalic(c.italic);
    font.setStretch(std::clamp(c.width, 1, 4000));
    if (!c.style.empty())
        font.setStyleName(qt(c.style));
    font.setUnderline(c.underline);
    font.setStrikeOut(c.strikeOut);
    m_sample->setFont(font);
    QPalette palette = m_sample->palette();
    // Without the effects group the colour is 0, so the sample is drawn in black.
    palette.setColor(QPalette::WindowText, qcolor(c.color));
    m_sample->setPalette(palette);
    // Any change that reaches the sample also takes away the last refusal, so done() must set its
    // message without calling this afterwards.
    m_problem->clear();
}

} // namespace platform::sysdlg
