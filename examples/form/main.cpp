// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// A form made in Qt Designer that holds the table (downloadsform.ui), compiled
// by uic: CMake's AUTOUIC makes ui_downloadsform.h from the form, and the
// program only links VelmoraUI. The form names the table "downloads"; the
// code fills it and answers its double-clicks.

#include "ui_downloadsform.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    Ui::DownloadsForm form;
    form.setupUi(&window);

    MyQDownloadTable *table = form.downloads;
    const QStringList names = { QStringLiteral("debian-12.iso"), QStringLiteral("photos.zip") };
    const qint64 sizes[] = { 700LL << 20, 48LL << 20 };
    for (int row = 0; row < names.size(); ++row) {
        table->AddNewRow(names.at(row));
        table->ModifySize(row, sizes[row]);
        table->ModifyProgress(row, 30 + 35 * row);
        table->ModifyState(row, QStringLiteral("Downloading"));
    }
    QObject::connect(table, &MyQDownloadTable::SiStopDownload, table, [table](quint32 row) {
        table->ModifyState(int(row), QStringLiteral("Paused"));
    });
    QObject::connect(table, &MyQDownloadTable::SiStartDownload, table, [table](quint32 row) {
        table->ModifyState(int(row), QStringLiteral("Downloading"));
    });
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
