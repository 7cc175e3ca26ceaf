// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SPEEDLIMITMENU_H
#define SPEEDLIMITMENU_H

#include <QDialog>
#include <QList>
#include <QMenu>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

/*
 * The speed limits to choose from, for the row menu (a download's own
 * limit) and the status bar (the limit for all downloads together): "No
 * limit", a few usual rates, and "Other..." for any rate, typed as on the
 * command line (200k, 1.5M). The one in force is checked; none is when the
 * rows chosen differ.
 */
class SpeedLimitMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SpeedLimitMenu(const QString &title, QWidget *parent = nullptr);

    // The limit shown as chosen (bytes per second, 0 for none), or -1 for
    // none of them.
    void setCurrent(qint64 bytesPerSecond);
    qint64 current() const { return m_current; }

    // The rates offered besides "No limit".
    static QList<qint64> presets();
    // "1 MiB/s", "256 KiB/s", "1.50 MiB/s": a rate as the client writes it.
    static QString rateText(qint64 bytesPerSecond);

Q_SIGNALS:
    // The user chose this limit (0: none).
    void chosen(qint64 bytesPerSecond);

private:
    void build();
    void syncChecks();
    void askOther();

    qint64 m_current = 0;
    QAction *m_other = nullptr;
};

/*
 * Asks for a speed limit as text ("200k", "1.5M", "0"): OK only while the
 * text is a rate, and the line below says what it means or what is wrong.
 */
class SpeedLimitDialog : public QDialog
{
    Q_OBJECT

public:
    SpeedLimitDialog(const QString &question, qint64 current, QWidget *parent = nullptr);

    // What the text means; -1 while it is no rate.
    qint64 limit() const { return m_limit; }
    QLineEdit *field() const { return m_field; }

private:
    void check();

    QLineEdit *m_field;
    QLabel *m_meaning;
    QDialogButtonBox *m_buttons;
    qint64 m_limit = -1;
};

#endif // SPEEDLIMITMENU_H
