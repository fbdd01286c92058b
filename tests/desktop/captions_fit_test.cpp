// Every caption of every window fits inside its control, access key included, and the file lists show
// only whole rows. The same tests run at 96 dpi, with the font dpi at 144 and at scale factor 2 (see the
// CMakeLists beside this file), since a caption that fits at one setting can be cut at another, and in
// each language the program speaks, since a translation is often longer than the source text.

#include "window_walk.h"

#include "platform/forms/control_placement.h"
#include "platform/forms/file_list.h"
#include "platform/l10n/translations.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempDir;

namespace {

struct Misfit {
    QString where;
    QSize text;
    QSize room;
};

// The room a control gives its caption: a button's contents rectangle as the style draws it, a label's
// contents rectangle.
QRect captionRoom(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.features =
            button->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return control->contentsRect();
}

QString captionOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return shownCaption(button->text());
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return {};
}

std::vector<Misfit> misfitsOf(QWidget* window) {
    std::vector<Misfit> misfits;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QString caption = captionOf(control);
        if (caption.isEmpty() || !control->isVisibleTo(window))
            continue;
        const QFontMetrics metrics = control->fontMetrics();
        const QSize text(metrics.horizontalAdvance(caption), metrics.height());
        const QSize room = captionRoom(control).size();
        if (text.width() > room.width() || text.height() > room.height())
            misfits.push_back({window->objectName() + QLatin1Char('.') + control->objectName() +
                                   QStringLiteral(" \"") + caption + QLatin1Char('"'),
                               text, room});
    }
    return misfits;
}

std::string describe(const std::vector<Misfit>& misfits) {
    std::string out;
    for (const Misfit& m : misfits)
        out += m.where.toStdString() + ": text " + std::to_string(m.text.width()) + "x" +
               std::to_string(m.text.height()) + " in " + std::to_string(m.room.width()) + "x" +
               std::to_string(m.room.height()) + "\n";
    return out;
}

// In the language of the run's locale (see the CMakeLists), as a user of that desktop sees the windows.
class CaptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A language asked for must be there to be measured, or the run would measure the source texts.
        const bool wanted = !platform::wantedLanguages(platform::LocaleEnvironment::current()).isEmpty();
        ASSERT_EQ(!platform::installUserTranslations().isEmpty(), wanted);
    }
    void TearDown() override {
        testing_support::closeAllWindows();
        platform::removeTranslations();
    }
};

} // namespace

TEST_F(CaptionsTest, EveryCaptionOfEveryWindowFitsItsControl) {
    std::vector<QWidget*> windows = {&FormInstance<vostrel::Form1>::show(),
                                     &FormInstance<vostrel::Form2>::show(),
                                     &FormInstance<vostrel::Form3>::show()};
    std::vector<Misfit> misfits;
    for (QWidget* window : windows) {
        const auto found = misfitsOf(window);
        misfits.insert(misfits.end(), found.begin(), found.end());
    }
    bool sawProgress = false;
    testing_support::withProgressDialog([&](QWidget* dialog) {
        sawProgress = true;
        const auto found = misfitsOf(dialog);
        misfits.insert(misfits.end(), found.begin(), found.end());
    });
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(misfits.empty()) << "at device pixel ratio " << qApp->devicePixelRatio() << ":\n"
                                 << describe(misfits);
}

TEST_F(CaptionsTest, FileListsShowOnlyWholeRows) {
    TempDir dir;
    for (int i = 0; i < 40; ++i)
        dir.createFile(QStringLiteral("file-%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    auto& form = FormInstance<vostrel::Form1>::show();
    for (const char* name : {"File1", "File2"}) {
        SCOPED_TRACE(name);
        auto* list = form.findChild<FileList*>(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->setPath(dir.path()).ok());
        QCoreApplication::processEvents();
        const QRect viewport = list->viewport()->rect();
        const int rowHeight = list->sizeHintForRow(0);
        ASSERT_GT(rowHeight, 0);
        EXPECT_EQ(viewport.height() % rowHeight, 0) << viewport.height() << " / " << rowHeight;
        // Scrolled anywhere, every row that shows at all shows whole.
        for (int top : {0, 17, list->count() - 1}) {
            list->scrollTo(list->model()->index(top, 0), QAbstractItemView::PositionAtTop);
            for (int row = 0; row < list->count(); ++row) {
                const QRect shown = list->visualRect(list->model()->index(row, 0));
                if (shown.intersects(viewport)) {
                    EXPECT_TRUE(viewport.contains(shown)) << "row " << row << " scrolled to " << top;
                }
            }
        }
    }
}
