// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// The table of README.md's "Using the table", as a program: one row, its
// size and progress; a double-click on the row pauses it. Between the two
// README marks the code is the README's, byte for byte (the test
// velmoraui_example_readme compares them), so the README shows code that
// compiles.

#include <MyQDownloadTable.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {
MyQDownloadTable *addTable(QWidget *parent)
{
// README: Using the table
auto *table = new MyQDownloadTable(parent);   // #include <MyQDownloadTable.h>
table->AddNewRow(QStringLiteral("file.iso"));  // row 0, unlocked
table->ModifySize(0, 734003200);               // "700.00 M"
table->ModifyProgress(0, 42);                  // a bar with "42%"
QObject::connect(table, &MyQDownloadTable::SiStopDownload, table, [table](quint32 row) {
    table->ModifyState(int(row), QStringLiteral("Paused"));   // a double-click asked to stop
});
// README end
    return table;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("VelmoraUI: the table"));
    auto *layout = new QVBoxLayout(&window);
    MyQDownloadTable *table = addTable(&window);
    layout->addWidget(table);
    // A double-click on a paused row asks to start it again.
    QObject::connect(table, &MyQDownloadTable::SiStartDownload, table, [table](quint32 row) {
        table->ModifyState(int(row), QStringLiteral("Downloading"));
    });
    table->ModifyState(0, QStringLiteral("Downloading"));
    window.resize(720, 160);
    window.show();

    // "--screenshot FILE": draws the window into FILE (PNG) and quits, for
    // the build's smoke test and for pictures of the example.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--screenshot")) {
        QTimer::singleShot(0, &window, [&window, file = arguments.at(2)] {
            QApplication::exit(window.grab().save(file, "PNG") ? 0 : 1);
        });
    }
    return QApplication::exec();
}
