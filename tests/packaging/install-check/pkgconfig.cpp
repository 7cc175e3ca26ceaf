// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Built with nothing but `pkg-config --cflags --libs VelmoraUI`.
#include <MyQDownloadTable.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MyQDownloadTable table;
    table.AddNewRow(QStringLiteral("a"));
    return table.rowCount() == 1 && table.GetOperation(0) == 1 ? 0 : 1;
}
