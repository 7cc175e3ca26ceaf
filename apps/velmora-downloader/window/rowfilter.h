// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef ROWFILTER_H
#define ROWFILTER_H

#include <QObject>
#include <QString>
#include <QTimer>

class DownloadTableBinding;
class MyQDownloadTable;
class QAction;
class QItemSelection;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStatusBar;
class QWidget;
class Transfer;

/*
 * The search over the list: a field above the table (Find, Ctrl+F) whose
 * text keeps only the rows whose name or URL holds it, ignoring case. The
 * other rows are hidden, not removed, so that every row keeps the number
 * the table and its binding know it by; rows added while a search is set
 * are hidden at once if they do not match, and a row that is renamed (a
 * download learns its name from the server) is looked at again.
 *
 * A hidden row is never selected nor current: the keys, the buttons and
 * the menus act on what the user can see. A selection that reaches over
 * hidden rows (Ctrl+A, Shift+arrows, a drag) keeps only the shown ones.
 *
 * Qt's header pays for every hidden row at each row added or removed, so
 * while many rows are hidden, rows that come or go in one turn of the event
 * loop (a paste, Remove finished) find all rows shown, and the search is put
 * back at the end of the turn, before anything is painted.
 *
 * The status bar says "Showing 3 of 2,000" while a search is set. Escape
 * in the field, or in the rows while the field shows, clears the search and
 * hides the field; Enter or Down in the field goes to the rows found.
 */
class RowFilter : public QObject
{
    Q_OBJECT

public:
    // The bar is the window's to lay out; the count goes into statusBar.
    RowFilter(MyQDownloadTable *table, DownloadTableBinding *binding, QStatusBar *statusBar,
              QWidget *window);
    ~RowFilter() override;

    // The field with its close button, hidden until Find.
    QWidget *bar() const { return m_bar; }
    QLineEdit *field() const { return m_field; }
    // Find (Ctrl+F): shows the bar and puts the focus in the field.
    QAction *findAction() const { return m_findAction; }
    QLabel *countLabel() const { return m_count; }

    // The text rows are filtered by now (the field's, trimmed, once the
    // short wait after the last key is over); empty when all rows show.
    QString filterText() const { return m_needle; }
    bool isFiltering() const { return !m_needle.isEmpty(); }
    int shownCount() const;

    // Whether the transfer's name or URL holds text, ignoring case.
    static bool matches(const Transfer *transfer, const QString &text);

    // Clears the search if it hides any of these rows, so that rows pointed
    // out to the user (one already in the list, rows an undo brought back)
    // can be seen.
    void reveal(const QList<int> &rows);

    void showBar();
    // Clears the search and hides the bar.
    void closeBar();
    // Filters by the field's text now, without the wait.
    void applyNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool rowMatches(int row) const;
    void hideRow(int row, bool hide);
    void setHidden(int first, int last, bool narrowing);
    void beginChanges();
    void endChanges();
    void rowsInserted(const QModelIndex &parent, int first, int last);
    void cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void keepSelectionShown(const QItemSelection &selected);
    // toFirst: to the first shown row rather than the nearest.
    void keepCurrentShown(bool toFirst = false);
    void scheduleCount();
    void updateCount();
    void goToRows();

    MyQDownloadTable *m_table;
    DownloadTableBinding *m_binding;
    QWidget *m_bar;
    QLineEdit *m_field;
    QAction *m_findAction;
    QLabel *m_count;

    QString m_needle;
    QTimer m_wait; // the short wait after a key, so a word typed is one pass
    QTimer m_countTimer; // many rows removed at once are counted once
    QTimer m_changesTimer; // the end of a turn in which rows came or went
    int m_hidden = 0;
    int m_scrolledTo = 0; // where the rows were scrolled to when they came or went
    bool m_changing = false; // all rows are shown until the turn is over
    bool m_adjusting = false; // the selection is being put right
};

#endif // ROWFILTER_H
