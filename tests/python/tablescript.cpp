// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Runs a list of table calls from standard input and prints what the table
// then shows, so that the Python tests can hold the bindings against the C++
// table itself. Input, one JSON object:
//   {"table": [] or [rows, columns], "calls": [["AddNewRow", "a.iso"], ...]}
// Output, one JSON object: the size, header texts, every cell's text, check
// state, progress and flags, GetOperation() of rows -1 .. rowCount() + 1, the
// results of the GetOperation calls in order, and the debug messages (with
// the cell address of a status trace line replaced by "<cell>").
//
// With --dom-xml or --include-file it prints instead what the Designer plugin
// gives Designer for a table placed from the widget box.

#include "MyQDownloadTable.h"
#include "tabletestsupport.h"

#include <QApplication>
#include <QDesignerCustomWidgetInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>

namespace {

QJsonValue optionalInt(const QVariant &value)
{
    return value.isValid() ? QJsonValue(value.toInt()) : QJsonValue();
}

QJsonObject describe(MyQDownloadTable &table)
{
    QJsonObject result;
    result.insert(QStringLiteral("rows"), table.rowCount());
    result.insert(QStringLiteral("columns"), table.columnCount());
    QJsonArray headers;
    for (int column = 0; column < table.columnCount(); ++column) {
        const QTableWidgetItem *header = table.horizontalHeaderItem(column);
        headers.append(header ? QJsonValue(header->text()) : QJsonValue());
    }
    result.insert(QStringLiteral("headers"), headers);
    QJsonArray rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *cell = table.item(row, column);
            if (!cell) {
                cells.append(QJsonValue());
                continue;
            }
            QJsonObject c;
            c.insert(QStringLiteral("text"), cell->text());
            c.insert(QStringLiteral("check"), optionalInt(cell->data(Qt::CheckStateRole)));
            c.insert(QStringLiteral("progress"), optionalInt(cell->data(Qt::UserRole)));
            c.insert(QStringLiteral("flags"), int(cell->flags()));
            cells.append(c);
        }
        rows.append(cells);
    }
    result.insert(QStringLiteral("cells"), rows);
    QJsonArray operations;
    for (int row = -1; row <= table.rowCount() + 1; ++row)
        operations.append(table.GetOperation(row));
    result.insert(QStringLiteral("operations"), operations);
    return result;
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array)
        list << item.toString();
    return list;
}

// Applies one call; false for a name the table does not have.
bool apply(MyQDownloadTable &table, const QJsonArray &call, QJsonArray &results)
{
    const QString name = call.at(0).toString();
    const int row = call.at(1).toInt();
    if (name == QLatin1String("AddNewRow"))
        table.AddNewRow(call.at(1).toString());
    else if (name == QLatin1String("RemoveRow"))
        table.RemoveRow(row);
    else if (name == QLatin1String("ModifyName"))
        table.ModifyName(row, call.at(2).toString());
    else if (name == QLatin1String("ModifySize"))
        table.ModifySize(row, qint64(call.at(2).toDouble()));
    else if (name == QLatin1String("ModifyOperation"))
        table.ModifyOperation(row, call.at(2).toBool());
    else if (name == QLatin1String("ModifyProgress"))
        table.ModifyProgress(row, call.at(2).toInt());
    else if (name == QLatin1String("ModifyRate"))
        table.ModifyRate(row, call.at(2).toInt());
    else if (name == QLatin1String("ModifyState"))
        table.ModifyState(row, call.at(2).toString());
    else if (name == QLatin1String("ModifyHeaderLabel"))
        table.ModifyHeaderLabel(strings(call.at(1)));
    else if (name == QLatin1String("LockOperation"))
        table.LockOperation(row);
    else if (name == QLatin1String("UnlockOperation"))
        table.UnlockOperation(row);
    else if (name == QLatin1String("GetOperation"))
        results.append(table.GetOperation(row));
    else
        return false;
    return true;
}

int printPluginText(bool includeFile)
{
    QPluginLoader loader(QStringLiteral(VELMORAUI_LIBRARY_FILE));
    auto *plugin = qobject_cast<QDesignerCustomWidgetInterface *>(loader.instance());
    if (!plugin) {
        QTextStream(stderr) << "cannot load the plugin: " << loader.errorString() << '\n';
        return 1;
    }
    QTextStream(stdout) << (includeFile ? plugin->includeFile() : plugin->domXml());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--dom-xml")))
        return printPluginText(false);
    if (app.arguments().contains(QStringLiteral("--include-file")))
        return printPluginText(true);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    QJsonParseError error;
    const QJsonObject script = QJsonDocument::fromJson(input.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        QTextStream(stderr) << "bad input: " << error.errorString() << '\n';
        return 1;
    }

    QJsonArray results;
    QStringList messages;
    {
        MessageCapture capture;
        const QJsonArray size = script.value(QStringLiteral("table")).toArray();
        std::unique_ptr<MyQDownloadTable> table;
        if (size.isEmpty())
            table = std::make_unique<MyQDownloadTable>();
        else
            table = std::make_unique<MyQDownloadTable>(size.at(0).toInt(), size.at(1).toInt());
        const QJsonArray calls = script.value(QStringLiteral("calls")).toArray();
        for (const QJsonValue &call : calls) {
            if (!apply(*table, call.toArray(), results)) {
                QTextStream(stderr) << "unknown call: " << call.toArray().at(0).toString() << '\n';
                return 1;
            }
        }
        QJsonObject output = describe(*table);
        output.insert(QStringLiteral("results"), results);
        messages = capture.messages;
        static const QRegularExpression address(QStringLiteral("^(Row: -?\\d+ +)\"[0-9a-f]*[1-9a-f][0-9a-f]*\""));
        QJsonArray masked;
        for (QString message : std::as_const(messages))
            masked.append(message.replace(address, QStringLiteral("\\1\"<cell>\"")));
        output.insert(QStringLiteral("messages"), masked);
        QTextStream(stdout) << QJsonDocument(output).toJson(QJsonDocument::Compact) << '\n';
    }
    return 0;
}
