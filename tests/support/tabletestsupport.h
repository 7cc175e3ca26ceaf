// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// What the table's tests share: the column numbers, the debug messages the
// table writes, message capture, the two ways to double-click, and a
// snapshot of everything a table shows.

#ifndef TABLETESTSUPPORT_H
#define TABLETESTSUPPORT_H

#include "MyQDownloadTable.h"

#include <QMap>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QVariant>
#include <QtGlobal>

// ---------------------------------------------------------------------------
// Columns, by the fixed numbers every method of the table uses.

enum Column {
    OperationColumn = 0,
    NameColumn = 1,
    SizeColumn = 2,
    ProgressColumn = 3,
    RateColumn = 4,
    StatusColumn = 5,
};
const int ColumnCount = 6;

// ---------------------------------------------------------------------------
// Debug messages.

// What a refused double-click writes to qDebug().
const QString RefusedMessage = QStringLiteral("Can not Double Click!");

// A text inside the double quotes of the debug stream: quote, backslash and
// control characters escaped, as QDebug escapes a quoted QString.
inline QString debugEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\u")
                + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

inline QString debugQuoted(const QString &text)
{
    return QLatin1Char('"') + debugEscaped(text) + QLatin1Char('"');
}

// A cell's address as the trace line shows it: lowercase hex, "0" for none.
inline QString cellAddress(const QTableWidgetItem *cell)
{
    return QString::number(quintptr(cell), 16);
}

// The trace line ModifyState() writes, with the status text as the debug
// stream escapes it (written out by the test, or from debugEscaped()).
inline QString traceLine(int row, const QString &address, const QString &escapedStatus)
{
    return QStringLiteral("Row: %1   \"%2\" \"%3\"").arg(row).arg(address, escapedStatus);
}

inline QString traceLine(int row, const QTableWidgetItem *cell, const QString &escapedStatus)
{
    return traceLine(row, cellAddress(cell), escapedStatus);
}

// A trace line taken apart; valid only if the whole message is one trace
// line with nothing raw in it that could start another line or drive a
// terminal.
struct TraceLine
{
    bool valid = false;
    int row = 0;
    QString address;
    QString escapedStatus;
};

inline TraceLine parseTraceLine(const QString &message)
{
    static const QRegularExpression shape(
        QStringLiteral("\\ARow: (-?[0-9]+)   \"([0-9a-f]+)\" "
                       "\"((?:[^\"\\\\\\x00-\\x1f\\x7f-\\x9f]|\\\\.)*)\"\\z"));
    const QRegularExpressionMatch match = shape.match(message);
    TraceLine line;
    if (!match.hasMatch())
        return line;
    line.row = match.captured(1).toInt(&line.valid);
    line.address = match.captured(2);
    line.escapedStatus = match.captured(3);
    return line;
}

// Collects the messages written while it lives, so that tests compare the
// exact text the table writes. DebugOnly passes every other type on to the
// handler installed before (the test library's), so warnings stay visible;
// AllTypes collects them too, as "warning: ...", "critical: ..." and so on,
// for tests that must see every message. Captures nest; each restores what
// was there before, also when a failing check returns early.
class MessageCapture
{
public:
    enum Types { DebugOnly, AllTypes };

    explicit MessageCapture(Types types = DebugOnly)
        : _types(types)
        , _outer(current())
    {
        current() = this;
        _previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(_previous);
        current() = _outer;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages;

private:
    static MessageCapture *&current()
    {
        static MessageCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        MessageCapture *capture = current();
        if (!capture)
            return;
        if (type == QtDebugMsg) {
            capture->messages << message;
        } else if (capture->_types == AllTypes) {
            static const char *const prefixes[] = { "", "warning: ", "critical: ", "fatal: ",
                                                    "info: " };
            const int index = int(type) >= 0 && int(type) < 5 ? int(type) : 1;
            capture->messages << QLatin1String(prefixes[index]) + message;
        } else if (capture->_previous) {
            capture->_previous(type, context, message);
        }
    }

    Types _types;
    MessageCapture *_outer;
    QtMessageHandler _previous = nullptr;
};

// ---------------------------------------------------------------------------
// The two ways to double-click.

// A double-click as the user makes it, in real mouse events on the cell's
// centre: press, release, the double-click press, release. The view reports
// a double-click only on the cell that took the press; the table must be
// shown.
inline void realDoubleClick(QTableWidget &table, int row, int column)
{
    QWidget *viewport = table.viewport();
    const QPoint centre = table.visualRect(table.model()->index(row, column)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre);
}

// Asks for the toggle the way the table's own connection does, by calling
// its slot stItemClicked() with the cell (or with none). Needs no window and
// reaches cases no mouse can make, such as a null cell.
inline bool requestToggle(QObject *table, QTableWidgetItem *cell)
{
    return QMetaObject::invokeMethod(table, "stItemClicked", Qt::DirectConnection,
                                     Q_ARG(QTableWidgetItem *, cell));
}

// Opens the double-click guard the way its timer does, for tests that are
// not about the timing, so they need not wait a second.
inline bool reopenGuard(QObject *table)
{
    return QMetaObject::invokeMethod(table, "stDisableDoubleClick", Qt::DirectConnection);
}

// ---------------------------------------------------------------------------
// Snapshots.

// A value as "type:text", with null strings told apart from empty ones.
inline QString describeValue(const QVariant &value)
{
    QString text = value.toString();
    if (value.userType() == QMetaType::QString && text.isNull())
        text = QStringLiteral("<null>");
    return QString::fromLatin1(value.typeName()) + QLatin1Char(':') + text;
}

// Everything a table shows or keeps that the tests can observe: size, header
// texts, every role of every cell (EditRole shares DisplayRole's storage),
// flags and item types, and the operation entries of rows -1 .. rowCount()+2.
// Tests take one before an action, edit in what should change, and compare.
using TableSnapshot = QMap<QString, QString>;

inline QString cellKey(int row, int column, int role)
{
    return QStringLiteral("cell %1,%2 role %3").arg(row).arg(column).arg(role);
}

inline QString headerKey(int column)
{
    return QStringLiteral("header %1").arg(column);
}

inline QString operationKey(int row)
{
    return QStringLiteral("operation %1").arg(row);
}

inline TableSnapshot snapshot(MyQDownloadTable &table)
{
    TableSnapshot s;
    s.insert(QStringLiteral("rows"), QString::number(table.rowCount()));
    s.insert(QStringLiteral("columns"), QString::number(table.columnCount()));
    for (int column = 0; column < table.columnCount(); ++column) {
        if (const QTableWidgetItem *header = table.horizontalHeaderItem(column))
            s.insert(headerKey(column), header->text());
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *cell = table.item(row, column);
            if (!cell)
                continue;
            const QString at = QStringLiteral("%1,%2").arg(row).arg(column);
            s.insert(QStringLiteral("flags ") + at, QString::number(int(cell->flags())));
            s.insert(QStringLiteral("type ") + at, QString::number(cell->type()));
            for (int role = 0; role <= Qt::UserRole + 1; ++role) {
                const QVariant value = cell->data(role);
                if (role != Qt::EditRole && value.isValid())
                    s.insert(cellKey(row, column, role), describeValue(value));
            }
        }
    }
    for (int row = -1; row <= table.rowCount() + 2; ++row) {
        const int operation = table.GetOperation(row);
        if (operation != -1)
            s.insert(operationKey(row), QString::number(operation));
    }
    return s;
}

// QCOMPARE on lists names the first line that differs; on maps it does not.
inline QStringList lines(const TableSnapshot &s)
{
    QStringList result;
    for (auto it = s.cbegin(); it != s.cend(); ++it)
        result << it.key() + QLatin1String(" = ") + it.value();
    return result;
}

#endif // TABLETESTSUPPORT_H
