// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "speedlimitmenu.h"

#include "ratelimiter.h"
#include "units.h"

#include <QActionGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;
} // namespace

SpeedLimitMenu::SpeedLimitMenu(const QString &title, QWidget *parent)
    : QMenu(title, parent)
{
    build();
}

// build() makes an entry for each of these and syncChecks() treats any other positive limit as
// "Other", so both follow a change here. Keep them above 0: 0 is "No limit", and a negative rate
// opens the dialog.
QList<qint64> SpeedLimitMenu::presets()
{
    return { 64 * KiB, 256 * KiB, 1 * MiB, 4 * MiB, 16 * MiB };
}

QString SpeedLimitMenu::rateText(qint64 bytesPerSecond)
{
    return Units::rate(bytesPerSecond);
}

void SpeedLimitMenu::setCurrent(qint64 bytesPerSecond)
{
    m_current = bytesPerSecond;
    syncChecks();
}

void SpeedLimitMenu::build()
{
    auto *group = new QActionGroup(this);
    const auto add = [this, group](const QString &text, qint64 rate) {
        QAction *action = addAction(text);
        action->setCheckable(true);
        action->setData(rate);
        action->setActionGroup(group);
        // triggered comes only from the user's choice, not from setChecked(), so syncChecks() can
        // move the marks without emitting chosen.
        connect(action, &QAction::triggered, this, [this, rate] {
            if (rate < 0)
                askOther();
            else
                Q_EMIT chosen(rate);
        });
        return action;
    };
    add(tr("&No limit"), 0);
    addSeparator();
    for (const qint64 rate : presets())
        add(rateText(rate), rate);
    addSeparator();
    // Its text is left to syncChecks(), which uses m_other and so has to run after this.
    m_other = add(QString(), -1);
    syncChecks();
}

void SpeedLimitMenu::syncChecks()
{
    // For example, 204,800 is no preset, so "Other" is checked and shows the rate. With -1 nothing
    // is checked: it is not above 0, and no other entry holds it.
    const bool other = m_current > 0 && !presets().contains(m_current);
    for (QAction *action : actions()) {
        // Separators are skipped, being not checkable. "Other" is known by its pointer, as its own
        // data is -1 and would match a current limit of -1.
        if (action->isCheckable())
            action->setChecked(action == m_other ? other
                                                 : action->data().toLongLong() == m_current);
    }
    m_other->setText(other ? tr("&Other (%1)…").arg(rateText(m_current)) : tr("&Other…"));
}

void SpeedLimitMenu::askOther()
{
    // The marks stay on the limit in force until another is chosen.
    syncChecks();
    // The dialog belongs to the window the menu's parent is in, so that it is modal to that
    // window.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    auto *dialog =
        new SpeedLimitDialog(title().remove(QLatin1Char('&')), qMax(qint64(0), m_current), window);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed; its
    // limit is read in accepted, while it still exists.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { Q_EMIT chosen(dialog->limit()); });
    dialog->open();
}

SpeedLimitDialog::SpeedLimitDialog(const QString &question, qint64 current, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_meaning(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("speedLimitDialog"));
    setWindowTitle(question);
    m_field->setObjectName(QStringLiteral("speedLimitField"));
    m_meaning->setObjectName(QStringLiteral("speedLimitMeaning"));
    auto *label = new QLabel(tr("&Bytes per second, with k for KiB or M for MiB (200k, 1.5M); 0 "
                                "for no limit:"),
                             this);
    label->setWordWrap(true);
    label->setBuddy(m_field);
    // MiB is tried first, since a whole number of MiB is also one of KiB: 1,048,576 gives "1M",
    // 1,572,864 gives "1536k" and 100,000 stays "100000". With no limit the field is left empty.
    if (current > 0) {
        // As the user would type it back.
        if (current % MiB == 0)
            m_field->setText(QString::number(current / MiB) + QLatin1Char('M'));
        else if (current % KiB == 0)
            m_field->setText(QString::number(current / KiB) + QLatin1Char('k'));
        else
            m_field->setText(QString::number(current));
    }
    m_field->setPlaceholderText(tr("for example 500k"));
    m_field->selectAll();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(m_meaning);
    layout->addWidget(m_buttons);
    connect(m_field, &QLineEdit::textChanged, this, &SpeedLimitDialog::check);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The field was filled before textChanged was connected, so the first check has to be made by
    // hand.
    check();
}

void SpeedLimitDialog::check()
{
    qint64 rate = -1;
    QString reason;
    const bool ok = RateLimiter::parseRate(m_field->text(), &rate, &reason);
    // Set back to -1 on failure, so that limit() does not keep the rate of an earlier, valid text.
    m_limit = ok ? rate : -1;
    if (!ok)
        m_meaning->setText(reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.'));
    else if (rate == 0)
        m_meaning->setText(tr("No limit."));
    else
        m_meaning->setText(tr("At most %1.").arg(SpeedLimitMenu::rateText(rate)));
    // askOther() passes limit() on without looking at it, and relies on OK being disabled while
    // the text is no rate.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}
