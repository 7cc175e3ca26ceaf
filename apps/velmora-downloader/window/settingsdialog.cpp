// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "settingsdialog.h"

#include "dialogerror.h"
#include "downloadmanager.h"
#include "folderfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const qint64 KiB = 1024;
const qint64 MiB = 1024 * 1024;
// The largest number the rate field takes, and also the point where splitRate() leaves KiB/s:
// 1,024,001,024 bytes is 1,000,001 KiB, too many for the field, so it is shown as 977 MiB/s.
const int MaxRateNumber = 999999;
} // namespace

SettingsDialog::SettingsDialog(DownloadManager *manager, QWidget *parent)
    : QDialog(parent)
    , m_manager(manager)
    , m_saved(ClientSettings::load())
    , m_folder(new FolderField(this))
    , m_parallel(new QSpinBox(this))
    , m_retries(new QSpinBox(this))
    , m_connections(new QSpinBox(this))
    , m_rate(new QSpinBox(this))
    , m_rateUnit(new QComboBox(this))
    , m_verify(new QCheckBox(tr("&Verify against the SHA256SUMS published beside a file"), this))
    , m_overrides(new QLabel(this))
    , m_errorBox(new QWidget(this))
    , m_error(new QLabel(m_errorBox))
    , m_buttons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(tr("Preferences"));

    m_parallel->setObjectName(QStringLiteral("parallelSpin"));
    // Ranges are set before showSettings() fills the fields: a spin box clamps what setValue()
    // gives it, and its range is 0 to 99 until told otherwise.
    m_parallel->setRange(1, ClientSettings::MaxParallel);
    m_parallel->setToolTip(tr("How many downloads run at once; the others wait their turn."));
    m_retries->setObjectName(QStringLiteral("retriesSpin"));
    m_retries->setRange(0, ClientSettings::MaxRetries);
    m_retries->setToolTip(tr("How often a dropped connection or a busy server is tried again "
                             "before the download fails."));
    m_connections->setObjectName(QStringLiteral("connectionsSpin"));
    m_connections->setRange(1, ClientSettings::MaxConnections);
    m_connections->setToolTip(tr("A server that sends parts of a file is asked for this many "
                                 "parts at once."));
    m_rate->setObjectName(QStringLiteral("rateSpin"));
    m_rate->setRange(0, MaxRateNumber);
    // A spin box shows this text in place of its minimum, so "No limit" stands for 0 only while
    // the range above starts at 0.
    m_rate->setSpecialValueText(tr("No limit"));
    m_rate->setToolTip(tr("The most all downloads together may receive each second; 0 for no "
                          "limit."));
    m_rateUnit->setObjectName(QStringLiteral("rateUnit"));
    // The order matters: splitRate() and fieldRate() know the units by index, 0 for KiB/s and 1
    // for MiB/s.
    m_rateUnit->addItem(tr("KiB/s"));
    m_rateUnit->addItem(tr("MiB/s"));
    m_rateUnit->setAccessibleName(tr("Speed limit unit"));
    m_verify->setObjectName(QStringLiteral("verifyCheck"));
    m_verify->setToolTip(tr("Where the folder of a download publishes a SHA256SUMS file, as most "
                            "mirrors do, the file is checked against it before it is kept."));
    // Wide enough for the largest value and its "No limit", not a line.
    for (QSpinBox *spin : { m_parallel, m_retries, m_connections, m_rate })
        spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate);
    rateRow->addWidget(m_rateUnit);
    rateRow->addStretch(1);

    auto *form = new QFormLayout;
    form->addRow(tr("Save downloads &to:"), m_folder);
    // The label exists only once addRow() has made it, so this has to follow the row.
    m_folder->setLabel(qobject_cast<QLabel *>(form->labelForField(m_folder)));
    form->addRow(tr("&Parallel downloads:"), m_parallel);
    form->addRow(tr("&Retries:"), m_retries);
    form->addRow(tr("Co&nnections per file:"), m_connections);
    form->addRow(tr("&Speed limit:"), rateRow);
    // The empty label keeps the check box in the column of the fields; added without one it would
    // span both columns.
    form->addRow(QString(), m_verify);
    // The label's mnemonic goes to the number; the unit follows by Tab.
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(rateRow)))
        label->setBuddy(m_rate);

    auto *when = new QLabel(
        tr("Parallel downloads, retries and the speed limit apply at once, to running "
           "downloads too (with fewer parallel downloads, those running finish first). The "
           "folder is for downloads added from now on; connections per file and the checksum "
           "check apply to downloads as they start."),
        this);
    when->setObjectName(QStringLiteral("whenNote"));
    when->setWordWrap(true);
    m_overrides->setObjectName(QStringLiteral("overridesNote"));
    m_overrides->setWordWrap(true);

    setUpDialogError(m_errorBox, m_error);

    // OK goes through the override, which closes the dialog only if apply() succeeds. Cancel goes
    // straight to QDialog::reject(), so it drops unsaved edits but does not take back an earlier
    // Apply.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &SettingsDialog::apply);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_overrides);
    layout->addWidget(when);
    layout->addWidget(m_errorBox);
    layout->addStretch(1);
    layout->addWidget(m_buttons);

    // One chain: each call puts its second widget after its first, so a new field has to be linked
    // in at its place and the calls kept in order.
    setTabOrder(m_folder->lineEdit(), m_folder->browseButton());
    setTabOrder(m_folder->browseButton(), m_parallel);
    setTabOrder(m_parallel, m_retries);
    setTabOrder(m_retries, m_connections);
    setTabOrder(m_connections, m_rate);
    setTabOrder(m_rate, m_rateUnit);
    setTabOrder(m_rateUnit, m_verify);
    setTabOrder(m_verify, m_buttons);

    ClientSettings current = ClientSettings::of(m_manager);
    // A folder given relative to where the program started, shown whole.
    current.folder = QDir(current.folder).absolutePath();
    // Filled before the width is measured below, so that the size hint counts the real values and
    // the note on overrides.
    showSettings(current);
    // The notes wrap at the width of the form, not at the longest line.
    setMinimumWidth(
        qMax(sizeHint().width(), fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60));
    m_folder->setFocus();
}

void SettingsDialog::showSettings(const ClientSettings &settings)
{
    // The baseline for everything after: fieldRate() and apply() tell a user's change by comparing
    // the fields with m_shown, and showOverrides() below reads it too.
    m_shown = settings;
    m_folder->setText(settings.folder);
    m_parallel->setValue(settings.parallel);
    m_retries->setValue(settings.retries);
    m_connections->setValue(settings.connections);
    int number = 0;
    int unit = 0;
    splitRate(settings.speedLimit, &number, &unit);
    m_rate->setValue(number);
    m_rateUnit->setCurrentIndex(unit);
    m_verify->setChecked(settings.verifyChecksums);
    showOverrides();
}

void SettingsDialog::showOverrides()
{
    QStringList names;
    // Both sides are made absolute and clean first. With the program started in /home/u, a saved
    // "dl/" and a shown "/home/u/dl" are the same folder and must not be reported as an override.
    if (QDir::cleanPath(m_shown.folder) != QDir::cleanPath(QDir(m_saved.folder).absolutePath()))
        names << tr("the folder");
    if (m_shown.parallel != m_saved.parallel)
        names << tr("parallel downloads");
    if (m_shown.retries != m_saved.retries)
        names << tr("retries");
    if (m_shown.connections != m_saved.connections)
        names << tr("connections per file");
    if (m_shown.speedLimit != m_saved.speedLimit)
        names << tr("the speed limit");
    if (m_shown.verifyChecksums != m_saved.verifyChecksums)
        names << tr("the checksum check");
    // With no differences the text below has an empty list in it, but the label is hidden then.
    m_overrides->setVisible(!names.isEmpty());
    m_overrides->setText(
        tr("The command line set %1 for this run only. Saved, they stay as they were unless "
           "you change them here.")
            .arg(QLocale().createSeparatedList(names)));
}

// For example, 2,097,152 becomes 2 MiB/s and 1,536,000 becomes 1500 KiB/s. 300 bytes rounds to 0
// KiB and is raised to 1, since a 0 in the field would read as no limit.
void SettingsDialog::splitRate(qint64 bytesPerSecond, int *number, int *unit)
{
    // Rounded to the nearest, without adding to a value that may be the
    // largest there is.
    const auto rounded = [bytesPerSecond](qint64 per) {
        // The remainder decides: 1536 bytes in KiB is 1 with 512 left over, which is half, so it
        // gives 2.
        return bytesPerSecond / per + (bytesPerSecond % per >= per / 2 ? 1 : 0);
    };
    if (bytesPerSecond <= 0) {
        *number = 0;
        *unit = 0;
    } else if (bytesPerSecond % MiB == 0 || bytesPerSecond / KiB > MaxRateNumber) {
        *number = int(qBound(qint64(1), rounded(MiB), qint64(MaxRateNumber)));
        *unit = 1;
    } else {
        *number = int(qMax(qint64(1), rounded(KiB)));
        *unit = 0;
    }
}

qint64 SettingsDialog::fieldRate() const
{
    // A limit from elsewhere in bytes that are no whole KiB stays exact
    // while its fields are left alone.
    int number = 0;
    int unit = 0;
    // Splitting the shown limit again gives what the fields were filled with. 100,000 bytes shows
    // as 98 KiB/s; left alone it comes back as 100,000, not as 98 * 1024 = 100,352. At 0 the unit
    // is ignored, because no limit is the same in either.
    splitRate(m_shown.speedLimit, &number, &unit);
    if (m_rate->value() == number && (number == 0 || m_rateUnit->currentIndex() == unit))
        return m_shown.speedLimit;
    // The product needs 64 bits: 999999 MiB/s is about 1.05 * 10^12 bytes, far beyond an int.
    return qint64(m_rate->value()) * (m_rateUnit->currentIndex() == 1 ? MiB : KiB);
}

ClientSettings SettingsDialog::fieldValues() const
{
    // What the dialog has no field for stays as shown.
    ClientSettings values = m_shown;
    // The text as typed; apply() has it checked before anything uses it.
    values.folder = m_folder->text();
    values.parallel = m_parallel->value();
    values.retries = m_retries->value();
    values.connections = m_connections->value();
    values.speedLimit = fieldRate();
    values.verifyChecksums = m_verify->isChecked();
    return values;
}

void SettingsDialog::showError(const QString &text)
{
    m_error->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
}

QString SettingsDialog::errorText() const
{
    // The box decides, not the label's text. isVisible() is true only while the dialog itself is
    // on screen as well.
    return m_errorBox->isVisible() ? m_error->text() : QString();
}

// Works with two sets of values: chosen, all the fields, goes to the manager, and saved, the old
// settings plus the user's changes, goes to the file. Say 3 parallel downloads are saved and the
// command line set 20: left at 20, the file keeps 3 while the manager runs with 20; changed to 5,
// both get 5.
bool SettingsDialog::apply()
{
    ClientSettings chosen = fieldValues();
    QString error;
    // Checked before anything is saved or applied, so a refused folder leaves file and manager
    // alone. An empty result means refused, with the reason in error.
    chosen.folder = FolderField::check(chosen.folder, &error);
    if (chosen.folder.isEmpty()) {
        showError(error);
        m_folder->lineEdit()->setFocus(Qt::OtherFocusReason);
        m_folder->lineEdit()->selectAll();
        return false;
    }

    // What the user changed is saved; what the command line set and the
    // user left alone is not.
    ClientSettings saved = m_saved;
    // Compared with m_shown, not m_saved, as are the values below: comparing with m_saved would
    // write the command line's values to the file. When the folder is unchanged, saved keeps it as
    // the file spells it, even if relative.
    if (chosen.folder != QDir::cleanPath(m_shown.folder))
        saved.folder = chosen.folder;
    if (chosen.parallel != m_shown.parallel)
        saved.parallel = chosen.parallel;
    if (chosen.retries != m_shown.retries)
        saved.retries = chosen.retries;
    if (chosen.connections != m_shown.connections)
        saved.connections = chosen.connections;
    if (chosen.speedLimit != m_shown.speedLimit)
        saved.speedLimit = chosen.speedLimit;
    if (chosen.verifyChecksums != m_shown.verifyChecksums)
        saved.verifyChecksums = chosen.verifyChecksums;
    // Saving comes before applyTo(), so that a failure leaves the manager as it was. Only the
    // local copy has changed by then; m_saved still matches the last good state, and another try
    // starts from it.
    if (!saved.save()) {
        showError(tr("The settings cannot be saved to %1. Nothing was changed.")
                      .arg(QDir::toNativeSeparators(ClientSettings::fileName())));
        return false;
    }
    // Has to be updated before showSettings(), whose note on overrides compares with it.
    m_saved = saved;
    chosen.applyTo(m_manager);
    // Makes the applied values the new baseline, so the next Apply looks only for later changes.
    // It also rewrites the rate in its usual unit: 2048 KiB/s comes back as 2 MiB/s.
    showSettings(chosen);
    showError(QString());
    // Sent last, when manager, file and fields already agree, so a slot can read the new settings.
    Q_EMIT applied();
    return true;
}

void SettingsDialog::accept()
{
    // On failure the dialog stays open with the error and the user's input.
    if (apply())
        QDialog::accept();
}
