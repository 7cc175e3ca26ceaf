// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CREDENTIALSDIALOG_H
#define CREDENTIALSDIALOG_H

#include "downloadmanager.h"

#include <QDialog>

class QLineEdit;

/*
 * Asks for the user name and password a server (401) or proxy (407) wants.
 * What is typed is kept by the manager for this session only, never on
 * disk; the dialog says so, and says when the last answer was refused.
 */
class CredentialsDialog : public QDialog
{
    Q_OBJECT

public:
    CredentialsDialog(const DownloadManager::CredentialsRequest &request, QWidget *parent);

    QString user() const;
    QString password() const;

    // Shows the dialog modally; true with both filled in when the user
    // accepts it.
    static bool ask(QWidget *parent, const DownloadManager::CredentialsRequest &request,
                    QString *user, QString *password);

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};

#endif // CREDENTIALSDIALOG_H
