#include "platform/sysdlg/font_picker.h"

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

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(FontPicker) }; // the translator's context of this file's texts
} // namespace

namespace platform::sysdlg {

namespace {

struct Style {
    const char* name;
    int weight;
    bool italic;
};
constexpr Style styles[] = {
    {QT_TRANSLATE_NOOP("FontPicker", "Regular"), FW_NORMAL, false},
    {QT_TRANSLATE_NOOP("FontPicker", "Italic"), FW_NORMAL, true},
    {QT_TRANSLATE_NOOP("FontPicker", "Bold"), FW_BOLD, false},
    {QT_TRANSLATE_NOOP("FontPicker", "Bold Italic"), FW_BOLD, true},
};

QColor qcolor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Selects the list row whose text is `text` (ignoring case), keeping the edit box as it is.
void selectRow(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
    if (!found.isEmpty()) {
        const QSignalBlocker quiet(list);
        list->setCurrentItem(found.first());
        list->scrollToItem(found.first());
    }
}

} // namespace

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

FontPicker::FontPicker(const FontDialogRequest& request, std::vector<std::string> offered, QWidget* parent)
    : QDialog(parent), m_record(request.record), m_offered(std::move(offered)) {
    setWindowTitle(Texts::tr("Font"));
    setObjectName(QStringLiteral("fontDialog"));
    auto* grid = new QGridLayout(this);

    m_faceEdit = new QLineEdit(this);
    m_faceEdit->setObjectName(QStringLiteral("faceEdit"));
    m_faces = new QListWidget(this);
    m_faces->setObjectName(QStringLiteral("faceList"));
    for (const std::string& face : m_offered)
        m_faces->addItem(qt(face));
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("styleList"));
    for (const Style& style : styles)
        m_styles->addItem(Texts::tr(style.name));
    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
    m_sizes = new QListWidget(this);
    m_sizes->setObjectName(QStringLiteral("sizeList"));
    const SizeRange range = sizeRange(m_record);
    // Every half point of a limited range; the common sizes of an open one.
    if (m_record.Flags & CF_LIMITSIZE) {
        for (int tenths = range.min; tenths <= range.max; tenths += 5)
            m_sizes->addItem(qt(pointSizeText(tenths)));
    } else {
        for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            m_sizes->addItem(QString::number(points));
    }

    auto labelled = [this](const char* text, QWidget* buddy) {
        auto* label = new QLabel(Texts::tr(text), this);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(labelled(QT_TRANSLATE_NOOP("FontPicker", "&Font:"), m_faceEdit), 0, 0);
    grid->addWidget(m_faceEdit, 1, 0);
    grid->addWidget(m_faces, 2, 0);
    grid->addWidget(labelled(QT_TRANSLATE_NOOP("FontPicker", "Font st&yle:"), m_styles), 0, 1);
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
        for (const NamedColor& color : fontColors()) {
            QPixmap swatch(12, 12);
            swatch.fill(qcolor(color.value));
            m_color->addItem(QIcon(swatch), Texts::tr(color.name), uint(color.value));
        }
        const int start = m_color->findData(uint(m_record.rgbColors & 0xFFFFFF));
        if (start >= 0) {
            m_color->setCurrentIndex(start);
        } else {
            m_color->addItem(Texts::tr("Custom"), uint(m_record.rgbColors & 0xFFFFFF));
            m_color->setCurrentIndex(m_color->count() - 1);
        }
        box->addWidget(m_strikeOut, 0, 0);
        box->addWidget(m_underline, 1, 0);
        box->addWidget(new QLabel(Texts::tr("&Color:"), effects), 2, 0);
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
    grid->addWidget(m_problem, ++row, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, ++row, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A list row fills its edit box; typing selects the matching row.
    connect(m_faces, &QListWidget::currentTextChanged, this, [this](const QString& face) {
        m_faceEdit->setText(face);
        showSample();
    });
    connect(m_faceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        selectRow(m_faces, text);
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
    m_styles->setCurrentRow((start.lfWeight >= FW_BOLD ? 2 : 0) + (start.lfItalic ? 1 : 0));
    const QString size = qt(pointSizeText(startingPointSize(m_record, start)));
    m_sizeEdit->setText(size);
    selectRow(m_sizes, size);
    if (m_strikeOut) {
        m_strikeOut->setChecked(start.lfStrikeOut != 0);
        m_underline->setChecked(start.lfUnderline != 0);
    }
    showSample();
}

FontChoice FontPicker::choice() const {
    FontChoice c;
    c.face = m_faceEdit->text().trimmed().toStdString();
    if (auto offered = offeredFace(c.face, m_offered))
        c.face = *offered;
    c.pointSize = parsePointSize(m_sizeEdit->text().toStdString()).value_or(0);
    const int style = std::max(0, m_styles->currentRow());
    c.weight = styles[style].weight;
    c.italic = styles[style].italic;
    c.underline = m_underline && m_underline->isChecked();
    c.strikeOut = m_strikeOut && m_strikeOut->isChecked();
    c.color = m_color ? COLORREF(m_color->currentData().toUInt()) : 0;
    return c;
}

void FontPicker::done(int result) {
    if (result == QDialog::Accepted) {
        if (auto why = refusal(choice(), m_record, m_offered)) {
            const QString sentence = Texts::tr(why->sentence);
            m_problem->setText(why->smallest.empty() ? sentence
                                                     : sentence.arg(qt(why->smallest), qt(why->largest)));
            return; // stays open, as the user has to choose again
        }
    }
    QDialog::done(result);
}

void FontPicker::showSample() {
    const FontChoice c = choice();
    QFont font(qt(c.face));
    if (c.pointSize > 0)
        font.setPointSizeF(c.pointSize / 10.0);
    font.setWeight(c.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(c.italic);
    font.setUnderline(c.underline);
    font.setStrikeOut(c.strikeOut);
    m_sample->setFont(font);
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, qcolor(c.color));
    m_sample->setPalette(palette);
    m_problem->clear();
}

} // namespace platform::sysdlg
