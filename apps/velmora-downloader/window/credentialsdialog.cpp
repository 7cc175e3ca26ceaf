// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "credentialsdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a login prompt for a server or proxy and hands back what was typed. The static ask() is
// the whole round trip: it makes a dialog from the request, runs it modally and copies both fields
// out if the user accepts. The constructor takes its wording and the initial user name from the
// request and keeps no reference to it, so the two line edits hold the answer until user() and
// password() read it.
CredentialsDialog::CredentialsDialog(const DownloadManager::CredentialsRequest &request,
                                     QWidget *parent)
    : QDialog(parent)
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    // port() is -1 when the URL names none, so only an explicit port appears: "host:8443", else
    // plain "host".
    const QString server = request.url.port() > 0
        ? QStringLiteral("%1:%2").arg(request.url.host()).arg(request.url.port())
        : request.url.host();
    setWindowTitle(request.proxy ? tr("Proxy password") : tr("Password"));
    // The cap of 200 characters keeps a long realm from stretching the dialog without limit.
    const QString realm = request.realm.left(200);
    QString text;
    if (request.proxy)
        text = realm.isEmpty()
            ? tr("The proxy %1 asks for a user name and password.").arg(server)
            : tr("The proxy %1 asks for a user name and password for \u201c%2\u201d.")
                  .arg(server, realm);
    else
        text = realm.isEmpty()
            ? tr("%1 asks for a user name and password.").arg(server)
            : tr("%1 asks for a user name and password for \u201c%2\u201d.").arg(server, realm);
    if (request.retry)
        text += QLatin1Char('\n') + tr("The last ones were refused.");
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    // Plain text: the realm comes from the server.
    label->setTextFormat(Qt::PlainText);
    auto *note =
        new QLabel(tr("They are kept until the program ends, and never written to disk."), this);
    note->setWordWrap(true);

    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(tr("&User name:"), m_user);
    form->addRow(tr("&Password:"), m_password);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the label changes: the button keeps its accept role, so accepted() still fires.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Log in"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    m_user->setText(request.url.userName());
    m_user->setFocus();
}

QString CredentialsDialog::user() const
{
    return m_user->text();
}

QString CredentialsDialog::password() const
{
    return m_password->text();
}

// The outputs are written only on acceptance, so a cancel leaves the caller's strings as they
// were. Both pointers must be valid, and either text may come back empty.
bool CredentialsDialog::ask(QWidget *parent, const DownloadManager::CredentialsRequest &request,
                            QString *user, QString *password)
{
    CredentialsDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *user = dialog.user();
    *password = dialog.password();
    return true;
}
