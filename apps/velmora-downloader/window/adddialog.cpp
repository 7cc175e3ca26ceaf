// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "adddialog.h"

#include "checksum.h"
#include "dialogerror.h"
#include "folderfield.h"
#include "transferlist.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// More would push the buttons off the screen; the count says the rest.
const int ShownErrors = 5;
} // namespace

// Builds the form and wires both Add and Ctrl+Enter to accept(), so the checks there run whichever
// way the user confirms. The child widgets are created in the initialiser list because the labels,
// layouts and tab order below refer to them.
AddDialog::AddDialog(const QString &folder, QWidget *parent)
    : QDialog(parent)
    , m_urls(new QPlainTextEdit(this))
    , m_folder(new FolderField(this))
    , m_checksum(new QLineEdit(this))
    , m_errorBox(new QWidget(this))
    , m_error(new QLabel(m_errorBox))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("addDialog"));
    setWindowTitle(tr("Add URLs"));

    auto *urlsLabel =
        new QLabel(tr("&URLs to download, one a line, each optionally followed by its "
                      "checksum:"),
                   this);
    urlsLabel->setWordWrap(true);
    urlsLabel->setBuddy(m_urls);
    m_urls->setObjectName(QStringLiteral("urlsEdit"));
    m_urls->setPlaceholderText(
        tr("https://example.org/file.iso\nhttps://example.org/other.tar.xz  sha256=\u2026"));
    m_urls->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to the folder; a URL holds no tabs.
    m_urls->setTabChangesFocus(true);
    // Sizes are taken from the font, not fixed in pixels, so the field holds about 40 characters
    // by 5 lines at any text size.
    const QFontMetrics metrics = m_urls->fontMetrics();
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    m_urls->setMinimumSize(x * 40, metrics.lineSpacing() * 5);

    m_checksum->setObjectName(QStringLiteral("checksumEdit"));
    m_checksum->setPlaceholderText(tr("optional, for a single URL: sha256=\u2026"));
    m_checksum->setToolTip(tr("The file's expected checksum (sha256, sha512, sha1 or md5), as "
                              "the site publishes it. A file that does not match is not kept "
                              "under its name."));
    auto *form = new QFormLayout;
    form->addRow(tr("Save &to:"), m_folder);
    // The form creates the row's label itself, so it can be fetched only after addRow() has run.
    m_folder->setLabel(qobject_cast<QLabel *>(form->labelForField(m_folder)));
    form->addRow(tr("C&hecksum:"), m_checksum);
    m_folder->setText(folder);

    setUpDialogError(m_errorBox, m_error);

    QPushButton *add = m_buttons->addButton(tr("&Add"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("addButton"));
    // As the default button, Add is what Enter presses in the one-line fields.
    add->setDefault(true);
    add->setToolTip(tr("Add the URLs (Ctrl+Enter)"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &AddDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // In the text Enter starts a line; Ctrl+Enter adds, as in a mail's
    // Send.
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
        // Return and the keypad's Enter are different keys to Qt, so each needs a shortcut of its
        // own.
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &AddDialog::accept);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(urlsLabel);
    layout->addWidget(m_urls, 1);
    layout->addLayout(form);
    layout->addWidget(m_errorBox);
    layout->addWidget(m_buttons);

    setTabOrder(m_urls, m_folder->lineEdit());
    setTabOrder(m_folder->lineEdit(), m_folder->browseButton());
    setTabOrder(m_folder->browseButton(), m_checksum);
    setTabOrder(m_checksum, m_buttons);
    m_urls->setFocus();
    // Room for a mirror's long URL and a few lines of them, within the
    // screen.
    QSize size = sizeHint().expandedTo(QSize(x * 84, metrics.lineSpacing() * 10));
    // The limit is nine tenths of the usable screen: 1920 by 1080 gives at most 1728 by 972.
    // Without a parent no limit is applied.
    if (const QScreen *screen = parent ? parent->screen() : nullptr)
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

// Reads every line even after a bad one, so that the user sees all the errors in one go. On false,
// entries still holds the good lines; accept() drops them. Repeated URLs are kept as separate
// entries.
bool AddDialog::parse(const QString &text, QList<UrlIntake::Entry> *entries, QStringList *errors,
                      int *firstBadLine)
{
    entries->clear();
    errors->clear();
    if (firstBadLine)
        *firstBadLine = -1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const TransferList::Intake read = TransferList::read(lines.at(i));
        if (read.outcome == TransferList::Intake::Outcome::Skipped)
            continue;
        if (read.isInvalid()) {
            // Tested before the error is appended: the list is empty only at the first bad line.
            if (errors->isEmpty() && firstBadLine)
                *firstBadLine = i;
            *errors << tr("Line %1: %2").arg(i + 1).arg(read.reason);
            continue;
        }
        UrlIntake::Entry entry;
        entry.url = read.url;
        entry.checksum = read.checksum;
        *entries << entry;
    }
    return errors->isEmpty();
}

// A blank field succeeds and leaves the entries as they are. Otherwise entries must not be empty,
// since first() is used below; accept() makes sure of that.
bool AddDialog::applyChecksumField(const QString &field, QList<UrlIntake::Entry> *entries,
                                   QString *error)
{
    if (field.trimmed().isEmpty())
        return true;
    QString reason;
    const Checksum checksum = Checksum::parse(field, &reason);
    if (checksum.isNull()) {
        *error = tr("Checksum: %1").arg(reason);
        return false;
    }
    // Files differ: one checksum cannot be right for several.
    if (entries->size() > 1) {
        *error = tr("The checksum field is for a single URL. For several, put each one's "
                    "checksum after it on its line: URL  sha256=\u2026");
        return false;
    }
    UrlIntake::Entry &entry = entries->first();
    // The same checksum given in both places is accepted; only a real difference is refused.
    if (!entry.checksum.isNull() && entry.checksum != checksum) {
        *error = tr("The URL's line and the checksum field give different checksums; "
                    "keep one.");
        return false;
    }
    entry.checksum = checksum;
    return true;
}

void AddDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
}

// Goes by actual visibility, so the result is also empty while the dialog itself is hidden.
QString AddDialog::errorText() const
{
    return m_errorBox->isVisible() ? m_error->text() : QString();
}

// Takes a line number from 0, as parse() gives it; the editor has one text block per line. A
// number outside the text changes nothing.
void AddDialog::selectLine(int line)
{
    const QTextBlock block = m_urls->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // Keeping the anchor at the line's start selects the whole line, so typing replaces it.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_urls->setTextCursor(cursor);
    m_urls->setFocus(Qt::OtherFocusReason);
}

// Checks the lines, then the checksum, then the folder, and stops at the first failure with the
// focus where the correction is due. The dialog closes only when all have passed.
void AddDialog::accept()
{
    QList<UrlIntake::Entry> entries;
    QStringList errors;
    int firstBad = -1;
    if (!parse(m_urls->toPlainText(), &entries, &errors, &firstBad)) {
        QStringList shown = errors.mid(0, ShownErrors);
        // With 7 bad lines, 5 are shown and the last row says that 2 more follow.
        if (errors.size() > ShownErrors)
            shown << (errors.size() == ShownErrors + 1 ? tr("and 1 more bad line.")
                                                       : tr("and %n more bad lines.", nullptr,
                                                            int(errors.size() - ShownErrors)));
        showError(tr("Nothing was added. Correct or remove these lines:") + QLatin1Char('\n')
                  + shown.join(QLatin1Char('\n')));
        selectLine(firstBad);
        return;
    }
    if (entries.isEmpty()) {
        showError(tr("Type or paste the URLs to download, one a line."));
        m_urls->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString error;
    if (!applyChecksumField(m_checksum->text(), &entries, &error)) {
        showError(error);
        m_checksum->setFocus(Qt::OtherFocusReason);
        m_checksum->selectAll();
        return;
    }
    // Comes last because the check may create the folder: a refused URL or checksum then leaves
    // none behind. An empty result means failure, with the reason in error.
    const QString folder = FolderField::check(m_folder->text(), &error);
    if (folder.isEmpty()) {
        showError(error);
        m_folder->lineEdit()->setFocus(Qt::OtherFocusReason);
        m_folder->lineEdit()->selectAll();
        return;
    }
    showError(QString());
    // Sent before closing, so directly connected receivers have the entries while the dialog still
    // exists.
    Q_EMIT addRequested(entries, folder);
    // The base class's version closes the dialog; an unqualified call would run these checks again
    // without end.
    QDialog::accept();
}
