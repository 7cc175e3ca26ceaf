// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef ADDDIALOG_H
#define ADDDIALOG_H

#include "urlintake.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class FolderField;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

/*
 * Adds several URLs at once, into a folder of their own: a URL a line, as
 * typed or pasted, each optionally followed by the checksum its file must
 * have ("URL  sha256=HEX", UrlLine); the checksum field gives one for a
 * single URL. Blank lines and lines starting with "#" are left out.
 *
 * Nothing is added while a line is bad: the dialog names each bad line by
 * its number and why, and stays open with the text as it was, the cursor
 * on the first bad line. URLs already in the list are pointed out there, as
 * when they are pasted into the window.
 *
 * Enter in the folder field, Ctrl+Enter anywhere, or the Add button adds;
 * Escape closes without adding.
 */
class AddDialog : public QDialog
{
    Q_OBJECT

public:
    // folder: where the URLs go unless the user picks another.
    explicit AddDialog(const QString &folder, QWidget *parent = nullptr);

    QPlainTextEdit *urlEdit() const { return m_urls; }
    FolderField *folderField() const { return m_folder; }
    // What the dialog says is wrong, as shown; empty when nothing is.
    QString errorText() const;

    // The entries of text, a URL a line. False when a line is bad: each one
    // in *errors ("Line 3: ..."), and *firstBadLine (from 0) the first.
    static bool parse(const QString &text, QList<UrlIntake::Entry> *entries, QStringList *errors,
                      int *firstBadLine = nullptr);

    // The checksum field's over entries: one URL's. False, and *error,
    // when it is bad or given for several URLs.
    static bool applyChecksumField(const QString &field, QList<UrlIntake::Entry> *entries,
                                   QString *error);

    void accept() override;

Q_SIGNALS:
    // The user's entries, checked, and the folder, created if need be.
    void addRequested(const QList<UrlIntake::Entry> &entries, const QString &folder);

private:
    void showError(const QString &text);
    void selectLine(int line);

    QPlainTextEdit *m_urls;
    FolderField *m_folder;
    QLineEdit *m_checksum;
    QWidget *m_errorBox;
    QLabel *m_error;
    QDialogButtonBox *m_buttons;
};

#endif // ADDDIALOG_H
