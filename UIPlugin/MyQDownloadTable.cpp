// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"

#include <QApplication>
#include <QDebug>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <iterator>
#include <typeinfo>

namespace {

enum Column {
    OperationColumn = 0,
    NameColumn = 1,
    SizeColumn = 2,
    ProgressColumn = 3,
    RateColumn = 4,
    StatusColumn = 5,
};

// Thresholds are compared as signed 64-bit values, so every negative count
// falls into the byte unit.
const qint32 KiB = 0x400;
const qint32 MiB = 0x100000;
const qint32 GiB = 0x40000000;

const int DoubleClickGuardMs = 1000;

// The progress bar's text, "42%". Progress is written far more often than
// anything else, so the usual percents are made once and then only shared.
QString percentText(int percent)
{
    static const QStringList usual = [] {
        QStringList texts;
        for (int p = 0; p <= 100; ++p)
            texts.append(QString(QStringLiteral("%1%")).arg(p));
        return texts;
    }();
    if (percent >= 0 && percent <= 100)
        return usual.at(percent);
    return QString(QStringLiteral("%1%")).arg(percent, 0, 10, QLatin1Char(' '));
}

// The Progress cell. Its bar is painted, not displayed, so a screen reader
// would find an empty cell; the cell speaks the bar's text instead, made
// from the percent when it is asked for. Storing that text beside the
// percent would double every progress update, the table's most frequent
// write, for something read only when a reader is running.
class ProgressCell final : public QTableWidgetItem
{
public:
    ProgressCell() = default;

    QVariant data(int role) const override
    {
        if (role != Qt::AccessibleTextRole)
            return QTableWidgetItem::data(role);
        // A text that the application set on the cell speaks instead.
        QVariant text = QTableWidgetItem::data(role);
        if (text.isValid())
            return text;
        const QVariant percent = QTableWidgetItem::data(Qt::UserRole);
        if (percent.isValid())
            text = percentText(percent.toInt());
        return text;
    }

    QTableWidgetItem *clone() const override { return new ProgressCell(*this); }

    void setPercent(int percent)
    {
        setData(Qt::UserRole, percent);
        // The application's own text lasts until the next progress write,
        // as it did when the table wrote the bar's text over it.
        if (QTableWidgetItem::data(Qt::AccessibleTextRole).isValid())
            setData(Qt::AccessibleTextRole, QVariant());
    }
};

} // namespace

MyQDownloadTable::MyQDownloadTable(QWidget *parent)
    : QTableWidget(0, 6, parent)
    , _doubleClickEnabled(true)
{
    initialize();
}

// QTableWidget sizes its item storage from rows * columns, so a negative
// count would make it allocate nonsense; a table cannot have fewer than none.
MyQDownloadTable::MyQDownloadTable(int rows, int columns, QWidget *parent)
    : QTableWidget(qMax(0, rows), qMax(0, columns), parent)
    , _doubleClickEnabled(true)
{
    initialize();
}

MyQDownloadTable::~MyQDownloadTable() = default;

void MyQDownloadTable::initialize()
{
    setItemDelegate(new MyQDownloadTableDelegate(this));

    connect(this, SIGNAL(itemDoubleClicked(QTableWidgetItem *)), this,
            SLOT(stItemClicked(QTableWidgetItem *)));

    setHorizontalHeaderLabels(QStringList() << QStringLiteral("Operation") << QStringLiteral("Name")
                                            << QStringLiteral("Size") << QStringLiteral("Progress")
                                            << QStringLiteral("Rate") << QStringLiteral("Status"));

    _doubleClickTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would let a second request
    // through before the promised second has passed.
    _doubleClickTimer.setTimerType(Qt::PreciseTimer);
    connect(&_doubleClickTimer, SIGNAL(timeout()), this, SLOT(stDisableDoubleClick()));
}

void MyQDownloadTable::AddNewRow(const QString &_name)
{
    const int row = rowCount();
    insertRow(row);
    _operationMap.insert(row, true);

    // Order matters: the Operation writer only works once the row's entry
    // exists, and the Status writer emits the trace line last.
    static const int columnOrder[] = { NameColumn,     SizeColumn, OperationColumn,
                                       ProgressColumn, RateColumn, StatusColumn };
    for (const int column : columnOrder) {
        // QTableWidget::setItem() silently drops (and leaks) an item placed
        // beyond the last column of a table built with fewer than six.
        if (column < columnCount()) {
            QTableWidgetItem *cell =
                column == ProgressColumn ? new ProgressCell() : new QTableWidgetItem();
            setItem(row, column, cell);
            cell->setFlags(Qt::ItemIsEnabled);
        }
        switch (column) {
        case NameColumn:
            ModifyName(row, _name);
            break;
        case SizeColumn:
            ModifySize(row, 0);
            break;
        case OperationColumn:
            ModifyOperation(row, true);
            break;
        case ProgressColumn:
            ModifyProgress(row, 0);
            break;
        case RateColumn:
            ModifyRate(row, 0);
            break;
        case StatusColumn:
            ModifyState(row, QString(QLatin1String("")));
            break;
        }
    }
}

void MyQDownloadTable::RemoveRow(int _row)
{
    // QTableWidget::removeRow() bounds-checks _row + 1 against the row count;
    // for INT_MAX that sum overflows, passes the check and crashes inside Qt.
    if (_row >= 0 && _row < rowCount())
        removeRow(_row);

    if (_operationMap.isEmpty())
        return;

    // Usually the keys are exactly 0 .. n-1 and follow the rows; then the
    // renumbering below amounts to moving every flag after _row up by one
    // and dropping the last key, which avoids rebuilding the whole map on
    // every removal.
    const int entries = _operationMap.size();
    const bool dense = _operationMap.firstKey() == 0 && _operationMap.lastKey() == entries - 1;
    if (dense) {
        if (_row < 0 || _row >= entries)
            return;
        // Each step moves to the next node once (stepping two iterators would
        // walk the tree twice), and end() is taken once, since every call
        // of the non-const end() checks whether the map must detach.
        auto it = _operationMap.find(_row);
        const auto end = _operationMap.end();
        for (auto next = std::next(it); next != end; ++next) {
            it.value() = next.value();
            it = next;
        }
        _operationMap.erase(it);
        return;
    }

    // General case (rows added or removed behind the table's back): drop the
    // row's own entry and give the remaining entries the keys 0, 1, 2, ...
    // in their current order.
    _operationMap.remove(_row);
    QMap<int, bool> renumbered;
    int key = 0;
    for (auto it = _operationMap.cbegin(); it != _operationMap.cend(); ++it)
        renumbered.insert(renumbered.cend(), key++, it.value());
    _operationMap.swap(renumbered);
}

void MyQDownloadTable::ModifyName(int _row, const QString &_name)
{
    if (QTableWidgetItem *cell = item(_row, NameColumn))
        cell->setData(Qt::DisplayRole, _name);
}

void MyQDownloadTable::ModifySize(int _row, qint64 _size)
{
    if (QTableWidgetItem *cell = item(_row, SizeColumn))
        cell->setData(Qt::DisplayRole, _size < 0 ? QString(QLatin1String("")) : convertSize(_size));
}

void MyQDownloadTable::ModifyOperation(int _row, bool _set)
{
    const auto entry = _operationMap.constFind(_row);
    if (entry == _operationMap.constEnd() || !entry.value())
        return;
    if (QTableWidgetItem *cell = item(_row, OperationColumn))
        cell->setData(Qt::CheckStateRole, int(_set ? Qt::Checked : Qt::Unchecked));
}

void MyQDownloadTable::ModifyProgress(int _row, int _percent)
{
    QTableWidgetItem *cell = item(_row, ProgressColumn);
    if (!cell)
        return;
    // ProgressCell is final, so comparing the exact type does what a
    // dynamic_cast would, at a fraction of its cost.
    if (typeid(*cell) == typeid(ProgressCell)) {
        static_cast<ProgressCell *>(cell)->setPercent(_percent);
    } else {
        // A cell put in from outside has no text of its own for the bar.
        cell->setData(Qt::UserRole, _percent);
        cell->setData(Qt::AccessibleTextRole, percentText(_percent));
    }
}

void MyQDownloadTable::ModifyRate(int _row, int _rate)
{
    if (QTableWidgetItem *cell = item(_row, RateColumn))
        cell->setData(Qt::DisplayRole,
                      _rate < 0 ? QString(QLatin1String(""))
                                : QString(QStringLiteral("%1/s")).arg(convertRate(qint64(_rate))));
}

void MyQDownloadTable::ModifyState(int _row, const QString &_state)
{
    QTableWidgetItem *cell = item(_row, StatusColumn);

    // The address identifies the cell across lines; it is passed as a QString
    // so that the debug stream quotes it like the status text, and the quoted
    // status text is escaped, so no text can break the line apart.
    const QString address = QString::number(quintptr(cell), 16);
    qDebug() << "Row:" << _row << " " << address << _state;

    if (cell)
        cell->setData(Qt::DisplayRole, _state);
}

void MyQDownloadTable::ModifyHeaderLabel(const QStringList &_labels)
{
    setHorizontalHeaderLabels(_labels);
}

void MyQDownloadTable::LockOperation(int _row)
{
    const auto entry = _operationMap.find(_row);
    if (entry != _operationMap.end())
        entry.value() = false;
}

void MyQDownloadTable::UnlockOperation(int _row)
{
    const auto entry = _operationMap.find(_row);
    if (entry != _operationMap.end())
        entry.value() = true;
}

int MyQDownloadTable::GetOperation(int _row)
{
    const auto entry = _operationMap.constFind(_row);
    if (entry == _operationMap.constEnd())
        return -1;
    return entry.value() ? 1 : 0;
}

void MyQDownloadTable::stItemClicked(QTableWidgetItem *_item)
{
    if (!_doubleClickEnabled) {
        qDebug() << "Can not Double Click!";
        return;
    }

    // Every accepted double-click closes the guard, also one that the checks
    // below turn away.
    _doubleClickEnabled = false;
    _doubleClickTimer.start(DoubleClickGuardMs);

    if (!_item)
        return;

    const int row = _item->row();
    if (GetOperation(row) != 1)
        return;

    QTableWidgetItem *operation = item(row, OperationColumn);
    if (!operation)
        return;

    // Only a checked box means "running"; anything else (no state, or a
    // partially checked box set through the item API) is treated as stopped,
    // so the box and the request always agree.
    const bool wasChecked = operation->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    ModifyOperation(row, !wasChecked);

    // Nothing may touch the table after this: a receiver may remove the row
    // or delete the table from its slot.
    if (wasChecked)
        Q_EMIT SiStopDownload(quint32(row));
    else
        Q_EMIT SiStartDownload(quint32(row));
}

void MyQDownloadTable::stDisableDoubleClick()
{
    _doubleClickEnabled = true;
}

QString MyQDownloadTable::convertSize(qint64 _size)
{
    // The unit is chosen on the exact integer; the number is rounded only
    // when printed, so 1048575 shows as "1024.00 K".
    const double value = double(_size);
    const QChar space(QLatin1Char(' '));
    if (_size < qint64(KiB))
        return QString(QStringLiteral("%1 B")).arg(QString::number(value, 'f', 2), 0, space);
    if (_size < qint64(MiB))
        return QString(QStringLiteral("%1 K")).arg(QString::number(value / KiB, 'f', 2), 0, space);
    if (_size < qint64(GiB))
        return QString(QStringLiteral("%1 M")).arg(QString::number(value / MiB, 'f', 2), 0, space);
    return QString(QStringLiteral("%1 G")).arg(QString::number(value / GiB, 'f', 2), 0, space);
}

QString MyQDownloadTable::convertRate(qint64 _rate)
{
    const QChar space(QLatin1Char(' '));
    if (_rate < qint64(KiB))
        return QString(QStringLiteral("%1 B")).arg(QString::number(_rate, 10), 0, space);
    if (_rate < qint64(MiB))
        return QString(QStringLiteral("%1 K")).arg(QString::number(_rate / KiB, 10), 0, space);
    if (_rate < qint64(GiB))
        return QString(QStringLiteral("%1 M")).arg(QString::number(_rate / MiB, 10), 0, space);
    return QString(QStringLiteral("%1 G")).arg(QString::number(_rate / GiB, 10), 0, space);
}

MyQDownloadTableDelegate::MyQDownloadTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

MyQDownloadTableDelegate::~MyQDownloadTableDelegate() = default;

void MyQDownloadTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    painter->save();
    if (index.column() == ProgressColumn)
        paintProgress(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
    painter->restore();
}

void MyQDownloadTableDelegate::paintProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // The bar is always drawn enabled, in the application's palette, style and
    // direction: a progress cell never shows selection or focus.
    QStyleOptionProgressBar bar;
    bar.state = QStyle::State_Enabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 styles take the orientation from this flag alone; without it they
    // paint a vertical bar.
    bar.state |= QStyle::State_Horizontal;
#endif
    bar.direction = QApplication::layoutDirection();
    bar.rect = option.rect;
    bar.fontMetrics = QFontMetrics(QApplication::font());
    bar.minimum = 0;
    bar.maximum = 100;
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;

    int value = 0;
    if (auto *table = qobject_cast<QTableWidget *>(parent()))
        value = table->model()->data(index, Qt::UserRole).toInt();

    bar.progress = value;
    bar.text = QString(QStringLiteral("%1%")).arg(value, 0, 10, QLatin1Char(' '));

    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}
