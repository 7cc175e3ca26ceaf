// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Uses the installed table the way generated form code and an application do:
// the bare header name, the one-argument constructor and the signals.
#include "MyQDownloadTable.h"

#include <QApplication>
#include <QTableWidgetItem>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    MyQDownloadTable table(nullptr);
    int requests = 0;
    QObject::connect(&table, &MyQDownloadTable::SiStopDownload, [&](quint32) { ++requests; });
    table.AddNewRow(QStringLiteral("archive.tar"));
    table.ModifySize(0, 1536);
    table.ModifyRate(0, 2048);
    // A double-click on the row ends in SiStopDownload through the table's own
    // connection.
    Q_EMIT table.itemDoubleClicked(table.item(0, 1));

    // The package's Qt is the one that runs, not merely the one compiled for.
    const bool ok = QByteArray(qVersion()).startsWith(QByteArray::number(EXPECTED_QT_MAJOR) + '.')
        && table.metaObject()->className() == QByteArray("MyQDownloadTable")
        && table.item(0, 2)->text() == QLatin1String("1.50 K")
        && table.item(0, 4)->text() == QLatin1String("2 K/s") && requests == 1;
    std::printf("install-check: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
