// The peer of the start-up benchmark: a bare Qt window with a few buttons and three list views, ending at
// its first paint.

#include "first_paint.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(500, 433);
    for (int i = 0; i < 5; ++i)
        (new QPushButton(QStringLiteral("Button %1").arg(i), &window))->setGeometry(192, 72 + i * 56, 97, 25);
    QStringListModel model(
        QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    for (int i = 0; i < 3; ++i) {
        auto* view = new QListView(&window);
        view->setModel(&model);
        view->setGeometry(16 + (i % 2) * 288, i < 2 ? 64 : 248, 161, i < 2 ? 171 : 110);
    }
    new QuitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}
