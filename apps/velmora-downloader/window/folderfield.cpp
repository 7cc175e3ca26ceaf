// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "folderfield.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

// Pairs a line edit with a Browse button and turns what was typed into a folder ready for saving.
// Both setText() and a choice in the dialog opened by browse() end up in the edit, whose
// textChanged signal is passed on as the field's own. Nothing is checked while the user types. A
// dialog calls the static check() with the text, and that call may create folders on disk.
FolderField::FolderField(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_browse(new QPushButton(tr("&Browse\u2026"), this))
{
    m_edit->setObjectName(QStringLiteral("folderEdit"));
    m_browse->setObjectName(QStringLiteral("browseButton"));
    // In a QDialog an auto-default button can take the Enter key, which would open the chooser
    // instead of accepting the dialog.
    m_browse->setAutoDefault(false);
    // Room for a path of some depth: "/home/someone/Downloads/isos".
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browse);
    setFocusProxy(m_edit);
    setTabOrder(m_edit, m_browse);
    connect(m_edit, &QLineEdit::textChanged, this, &FolderField::textChanged);
    connect(m_browse, &QPushButton::clicked, this, &FolderField::browse);
}

void FolderField::setLabel(QLabel *label)
{
    if (!label)
        return;
    label->setBuddy(m_edit);
    // The label's text as the user reads it: without the mnemonic's "&".
    QString name = label->text();
    // Drops each "&" and keeps the character after it: "&Folder" becomes "Folder", "A && B"
    // becomes "A & B". The name is set once here and does not follow later changes of the label.
    name.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    m_edit->setAccessibleName(name);
}

QString FolderField::text() const
{
    return m_edit->text();
}

void FolderField::setText(const QString &path)
{
    m_edit->setText(QDir::toNativeSeparators(path));
}

void FolderField::browse()
{
    // The chooser deletes itself on close, which clears this QPointer, so a set pointer means one
    // is still open.
    if (m_chooser) {
        m_chooser->raise();
        m_chooser->activateWindow();
        return;
    }
    auto *chooser = new QFileDialog(window(), tr("Folder for Downloads"));
    chooser->setObjectName(QStringLiteral("folderChooser"));
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setOption(QFileDialog::DontUseNativeDialog,
                       QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    // Where the field points, or as near to it as there is a folder.
    QString start = QDir::fromNativeSeparators(m_edit->text().trimmed());
    // With only /home/ann there, "/home/ann/isos/new" climbs to "/home/ann". A path that is its
    // own parent ends the climb and leaves the home folder as the start.
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).path();
        start = up == start ? QString() : up;
    }
    chooser->setDirectory(start.isEmpty() ? QDir::homePath() : start);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString &folder) {
        setText(folder);
        m_edit->setFocus(Qt::OtherFocusReason);
    });
    m_chooser = chooser;
    chooser->open();
}

QString FolderField::check(const QString &text, QString *error)
{
    // Writes *error without a test, so callers must pass a valid pointer. On success *error is
    // left as it was.
    const auto refuse = [error](const QString &reason) {
        *error = reason;
        return QString();
    };
    QString path = QDir::fromNativeSeparators(text.trimmed());
    if (path.isEmpty())
        return refuse(tr("Choose a folder to save the downloads in."));
    // mid(1) keeps the slash, so "~/isos" becomes the home path plus "/isos". "~ann" is not
    // expanded and is refused below as relative.
    if (path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // A relative path would depend on where the program was started.
    if (QDir::isRelativePath(path))
        return refuse(tr("\u201c%1\u201d is not a full path: start it with / "
                         "(or ~ for your home folder).")
                          .arg(text.trimmed()));
    // Also removes a trailing slash, with which info.path() would name the folder itself and not
    // its parent.
    path = QDir::cleanPath(path);
    const QString shown = QDir::toNativeSeparators(path);
    QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return refuse(tr("%1 is a file, not a folder.").arg(shown));
    if (!info.exists()) {
        // The nearest folder that is there says why the rest cannot be.
        QString above = info.path();
        // Stops at the first path that exists, or at the root, which is its own parent.
        while (!QFileInfo::exists(above) && QFileInfo(above).path() != above)
            above = QFileInfo(above).path();
        const QFileInfo aboveInfo(above);
        if (!aboveInfo.isDir())
            return refuse(tr("%1 cannot be created: %2 is a file, not a folder.")
                              .arg(shown, QDir::toNativeSeparators(above)));
        if (!QDir().mkpath(path))
            return refuse(aboveInfo.isWritable()
                              ? tr("%1 cannot be created.").arg(shown)
                              : tr("%1 cannot be created: you may not write in %2.")
                                    .arg(shown, QDir::toNativeSeparators(above)));
        // QFileInfo caches what it read before mkpath(); without this, isWritable() could still
        // answer for a missing folder.
        info.refresh();
    }
    if (!info.isWritable())
        return refuse(tr("You may not write in %1.").arg(shown));
    return path;
}
