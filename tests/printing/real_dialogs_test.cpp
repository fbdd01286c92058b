// Each system dialog as a person meets it, on a virtual display: the real window opens, the person
// chooses with the keyboard and mouse and confirms, and the record comes back with the choice. Run once,
// all together, under xvfb-run with the test run's print service.

#include "print_service.h"

#include "editor/modal_driver.h"
#include "platform/sysdlg/commdlg.h"
#include "platform/sysdlg/device_blocks.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cstring>

using editor_tests::answerNextModal;
using namespace printing_tests;

namespace {

// A missing widget is recorded as a failure and comes back as null. ASSERT would not compile here,
// since it returns without a value.
template <class T> T* child(QWidget* dialog, const char* name) {
    T* found = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A check box or radio button takes a click on its mark and its text, which a stretched button's
// middle may miss: click the mark.
void tick(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void clickOk(QWidget* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

TEST(RealDialogs, TheFontDialogTakesAHalfPointSizeAndARealFaceAndSaysWhatIsWrongWithASize) {
    LOGFONTA font{};
    font.lfHeight = 13;
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "NoSuchFace Pro");
    CHOOSEFONTA r{};
    r.lStructSize = sizeof r;
    r.lpLogFont = &font;
    // Point sizes are in tenths here, so this opens at 12 points, and 10.5 comes back below as
    // 105. CF_LIMITSIZE puts nSizeMin and nSizeMax, which are in whole points, in force.
    r.iPointSize = 120;
    r.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_LIMITSIZE | CF_FORCEFONTEXIST;
    r.nSizeMin = 10;
    r.nSizeMax = 72;
    r.hwndOwner = 0x1234; // names no window of this process: the dialog has no owner

    bool answered = false;
    // Set up before ChooseFontA, which does not return until the dialog closes; the steps run
    // while that call is waiting.
    answerNextModal([&](QWidget* dialog) {
        answered = true;
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        auto* face = child<QLineEdit>(dialog, "faceEdit");
        auto* size = child<QLineEdit>(dialog, "sizeEdit");
        auto* problem = child<QLabel>(dialog, "problem");
        ASSERT_TRUE(face && size && problem);
        // A face the system lacks opens as the face it puts in its place.
        EXPECT_FALSE(face->text().isEmpty());
        EXPECT_NE(face->text(), QStringLiteral("NoSuchFace Pro"));

        type(face, QStringLiteral("DejaVu Serif"));
        const QString range = QStringLiteral("Size must be between 10 and 72 points.");
        const QString halfPoints = QStringLiteral("Size must be a number of whole or half points, such as 10 or 10.5.");
        // 9 and 73 lie just outside 10 to 72, 10.25 is a quarter point, and 12pt is not a plain
        // number. Each refusal must leave the dialog open with its own reason.
        for (const auto& [refused, why] : {std::pair{"9", range}, {"73", range}, {"10.25", halfPoints}, {"12pt", halfPoints}}) {
            type(size, QString::fromLatin1(refused));
            clickOk(dialog);
            EXPECT_TRUE(dialog->isVisible()) << refused;
            EXPECT_EQ(problem->text(), why) << refused;
        }
        type(face, QStringLiteral("Nowhere Sans"));
        // The size is valid now, so the refusal can only be about the face.
        type(size, QStringLiteral("10.5"));
        clickOk(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(problem->text().startsWith(QStringLiteral("There is no font with that name.")));

        // The family's own faces, the narrow ones included.
        type(face, QStringLiteral("dejavu serif"));
        auto* styles = child<QListWidget>(dialog, "styleList");
        QStringList offered;
        for (int row = 0; row < styles->count(); ++row)
            offered << styles->item(row)->text();
        for (const char* style : {"Book", "Bold", "Italic", "Condensed", "Condensed Bold Italic"})
            EXPECT_TRUE(offered.contains(QString::fromLatin1(style))) << style << offered.join(u',').toStdString();
        // value(0) gives null when no style matches, where indexing an empty list would be out of
        // range.
        styles->setCurrentItem(styles->findItems(QStringLiteral("Condensed Bold"), Qt::MatchExactly).value(0));
        tick(child<QCheckBox>(dialog, "underline"));

        // Each list is named by its caption; the colour box by its caption, its colour being its value.
        for (const auto& [name, caption] : {std::pair{"faceList", "Font:"}, {"styleList", "Font style:"},
                                            {"sizeList", "Size:"}, {"colorBox", "Color:"}}) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(child<QWidget>(dialog, name));
            ASSERT_NE(shown, nullptr) << name;
            EXPECT_EQ(shown->text(QAccessible::Name), QString::fromLatin1(caption)) << name;
        }
        auto* colors = child<QComboBox>(dialog, "colorBox");
        // The label is found through its buddy, the widget that its mnemonic moves the focus to;
        // the lambda gives null when no label has the colour box as buddy.
        const auto* colorLabel = [&]() -> QLabel* {
            for (auto* label : dialog->findChildren<QLabel*>())
                if (label->buddy() == colors)
                    return label;
            return nullptr;
        }();
        ASSERT_NE(colorLabel, nullptr);
        EXPECT_EQ(colorLabel->text(), QStringLiteral("&Color:"));
        colors->setCurrentIndex(colors->findText(QStringLiteral("Red")));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(colors)->text(QAccessible::Value), QStringLiteral("Red"));
        // Shortcuts go to the active window only, so the dialog has to be active before Alt+C, the
        // mnemonic in "&Color:", can move the focus to the box.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
        QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), colors);
        clickOk(dialog);
    });
    ASSERT_NE(ChooseFontA(&r), 0);
    EXPECT_TRUE(answered);
    EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(r.iPointSize, 105);
    // Condensed Bold, the style picked in the list, is split over two fields: the weight here and
    // the width in the next line.
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_GT(font.lfWidth, 0); // a condensed face
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 0);
    // A COLORREF is 0x00BBGGRR, so red is in the lowest byte and blue, in the next test, in the
    // third.
    EXPECT_EQ(r.rgbColors, 0x0000FFu);
}

TEST(RealDialogs, TheColourDialogReturnsTheColourAndTheCustomColours) {
    COLORREF custom[16];
    // White in every slot, so that a slot the dialog writes can be told apart.
    std::fill(std::begin(custom), std::end(custom), 0xFFFFFFu);
    QWidget host;
    QWidget* control = new QWidget(&host); // the window that holds the control owns its dialogs
    host.show();
    CHOOSECOLORA r{};
    r.lStructSize = sizeof r;
    r.lpCustColors = custom;
    r.hwndOwner = reinterpret_cast<HWND>(control);
    answerNextModal([&host](QWidget* dialog) {
        // The record names the inner widget, yet the dialog belongs to the window around it.
        EXPECT_EQ(dialog->parentWidget(), &host);
        auto* colors = qobject_cast<QColorDialog*>(dialog);
        ASSERT_NE(colors, nullptr);
        // The colour is set first, because the custom colour button stores whichever colour is
        // current when it is clicked.
        colors->setCurrentColor(QColor(0, 0, 255));
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().contains(QStringLiteral("Custom")))
                QTest::mouseClick(button, Qt::LeftButton); // "Add to Custom Colors"
        }
        clickOk(dialog);
    });
    ASSERT_NE(ChooseColorA(&r), 0);
    EXPECT_EQ(r.rgbResult, 0xFF0000u); // pure blue
    EXPECT_EQ(custom[0], 0xFF0000u);
    // The new colour went into the first slot; the next keeps the white it was passed.
    EXPECT_EQ(custom[1], 0xFFFFFFu);
}

TEST(RealDialogs, ThePrintDialogHandsBackTheChosenPrinterCopiesAndDuplex) {
    REQUIRE_PRINT_SERVICE();
    // Both handles start as null, so the two blocks read below were made by the call.
    PRINTDLGA r{};
    r.lStructSize = sizeof r;
    answerNextModal([](QWidget* dialog) {
        auto* printers = child<QComboBox>(dialog, "printers");
        ASSERT_NE(printers, nullptr);
        // The printer is chosen first, since whether the duplex button is enabled depends on the
        // queue.
        printers->setCurrentIndex(printers->findText(QString::fromLatin1(longQueue)));
        child<QSpinBox>(dialog, "copies")->setValue(3);
        auto* duplex = child<QRadioButton>(dialog, "duplexLong");
        EXPECT_TRUE(duplex->isEnabled()); // the queue has a duplexer
        tick(duplex);
        clickOk(dialog);
    });
    ASSERT_NE(PrintDlgA(&r), 0);
    const auto mode = platform::sysdlg::readDevMode(r.hDevMode);
    const auto names = platform::sysdlg::readDevNames(r.hDevNames);
    ASSERT_TRUE(mode && names);
    EXPECT_EQ(names->device, longQueue);
    // The device mode holds 31 characters of the name and the names block all of it.
    EXPECT_EQ(platform::sysdlg::deviceNameOf(*mode), std::string(longQueue).substr(0, 31));
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmDuplex, DMDUP_VERTICAL);
    GlobalFree(r.hDevMode);
    GlobalFree(r.hDevNames);
}

TEST(RealDialogs, ThePageSetupDialogHandsBackLandscape) {
    REQUIRE_PRINT_SERVICE();
    PAGESETUPDLGA r{};
    r.lStructSize = sizeof r;
    answerNextModal([](QWidget* dialog) {
        tick(child<QRadioButton>(dialog, "landscape"));
        clickOk(dialog);
    });
    ASSERT_NE(PageSetupDlgA(&r), 0);
    const auto mode = platform::sysdlg::readDevMode(r.hDevMode);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
    // No printer was picked, so the default one comes back. The name compares whole because it is
    // short enough for the device mode.
    EXPECT_EQ(platform::sysdlg::deviceNameOf(*mode), defaultQueue);
    EXPECT_GT(r.ptPaperSize.x, r.ptPaperSize.y); // across is the long side now
    // The blocks made by the call are the caller's to free.
    GlobalFree(r.hDevMode);
    GlobalFree(r.hDevNames);
}
