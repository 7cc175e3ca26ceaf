// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef FOLDERFIELD_H
#define FOLDERFIELD_H

#include <QPointer>
#include <QString>
#include <QWidget>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

/*
 * A folder to save downloads in: a field for its path and a Browse button
 * that opens a folder chooser (Qt's own, not the desktop's, when the
 * application asks for no native dialogs, as the tests do).
 *
 * check() is what every dialog with a folder does on OK: the path made
 * whole ("~" is the home folder), the folder created if it is not there,
 * and a refusal that says why when it cannot be created or written to.
 */
class FolderField : public QWidget
{
    Q_OBJECT

public:
    explicit FolderField(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &path);
    QLineEdit *lineEdit() const { return m_edit; }
    // The form's label for the field names the path's edit, which has the
    // focus, for its key and for a screen reader: a label names only the
    // widget it is the buddy of, and a form makes it this container's.
    void setLabel(QLabel *label);
    QPushButton *browseButton() const { return m_browse; }

    // The folder the field names, absolute and there to be written to, or
    // an empty string and *error, a sentence for the user. Creates the
    // folder (and those above it) when it does not exist.
    static QString check(const QString &text, QString *error);

Q_SIGNALS:
    void textChanged();

private:
    void browse();

    QLineEdit *m_edit;
    QPushButton *m_browse;
    QPointer<QFileDialog> m_chooser;
};

#endif // FOLDERFIELD_H
