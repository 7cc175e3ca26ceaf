// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SETTINGSDIALOG_H
#define SETTINGSDIALOG_H

#include "clientsettings.h"

#include <QDialog>

class DownloadManager;
class FolderField;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QWidget;

/*
 * The Preferences dialog: the download folder, parallel downloads, retries,
 * connections per file, the speed limit and the check against published
 * checksums. It shows what the manager runs with; OK and Apply check the
 * values, save them (ClientSettings) and give them to the manager.
 *
 * A value the command line set for this run differs from the saved one,
 * and the dialog says so. It stays saved as it was unless the user changes
 * it here: a run with --parallel 20 does not make 20 the default.
 *
 * A folder that cannot be created or written to is refused, with the
 * reason in the dialog, and nothing is saved or applied.
 */
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // manager must outlive the dialog.
    explicit SettingsDialog(DownloadManager *manager, QWidget *parent = nullptr);

    // Checks, saves and applies what the fields hold. False, and the reason
    // shown in the dialog, when it cannot.
    bool apply();
    // Why the last apply() failed; empty after one that did not.
    QString errorText() const;

    // Bytes a second as a number and a unit (0 KiB/s, 1 MiB/s): MiB/s
    // where it is a whole number of them, else KiB/s, at least 1 of them.
    static void splitRate(qint64 bytesPerSecond, int *number, int *unit);

    void accept() override;

Q_SIGNALS:
    // The manager has new settings: the folder for new rows may be another.
    void applied();

private:
    void showSettings(const ClientSettings &settings);
    void showOverrides();
    void showError(const QString &text);
    ClientSettings fieldValues() const;
    qint64 fieldRate() const;

    DownloadManager *m_manager;
    ClientSettings m_saved; // as the settings file has them
    ClientSettings m_shown; // what the fields were filled with

    FolderField *m_folder;
    QSpinBox *m_parallel;
    QSpinBox *m_retries;
    QSpinBox *m_connections;
    QSpinBox *m_rate;
    QComboBox *m_rateUnit;
    QCheckBox *m_verify;
    QLabel *m_overrides;
    QWidget *m_errorBox;
    QLabel *m_error;
    QDialogButtonBox *m_buttons;
};

#endif // SETTINGSDIALOG_H
