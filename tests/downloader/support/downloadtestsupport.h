// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADTESTSUPPORT_H
#define DOWNLOADTESTSUPPORT_H

#include "MyQDownloadTable.h"
#include "transfer.h"

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

// The contents of a file, or "<unreadable>".
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The files in dir that carry a final name (no ".part").
inline QStringList finalFilesIn(const QString &dir)
{
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (int i = files.size() - 1; i >= 0; --i) {
        if (files.at(i).endsWith(QLatin1String(".part")))
            files.removeAt(i);
    }
    return files;
}

// Every status text a transfer shows, in order, each once in a row: what a
// user watching the row would have read.
class StatusLog : public QObject
{
public:
    explicit StatusLog(Transfer *transfer)
    {
        texts << transfer->statusText();
        connect(transfer, &Transfer::changed, this, [this, transfer] {
            if (texts.last() != transfer->statusText())
                texts << transfer->statusText();
        });
    }
    bool contains(const QString &text) const { return texts.contains(text); }
    bool containsStart(const QString &start) const
    {
        for (const QString &text : texts) {
            if (text.startsWith(start))
                return true;
        }
        return false;
    }
    QString joined() const { return texts.join(QLatin1String(" | ")); }

    QStringList texts;
};

// The environment the client program runs in for a test: its state under
// home (XDG variables), so that no test reads or writes the user's own
// state, and the pauses between retries shortened a thousandfold.
inline QProcessEnvironment clientEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DOWNLOAD_DIR"), home + QStringLiteral("/downloads"));
    env.insert(QStringLiteral("VELMORA_DOWNLOADER_RETRY_SCALE"), QStringLiteral("0.001"));
    return env;
}

// The client program, run to its end in clientEnvironment(home). The event
// loop runs meanwhile: the test's own server answers it.
struct ClientRun
{
    int exitCode = -1;
    QString errors; // the client's own messages on stderr, without Qt's debug output
    bool finished = false;

    ClientRun(const QString &program, const QStringList &arguments, const QString &home,
              const QString &workingDirectory = QString())
    {
        QProcess client;
        client.setProcessEnvironment(clientEnvironment(home));
        if (!workingDirectory.isEmpty())
            client.setWorkingDirectory(workingDirectory);
        QSignalSpy done(&client, &QProcess::finished);
        client.start(program, arguments);
        finished = client.waitForStarted(30000) && (done.count() > 0 || done.wait(120000));
        if (!finished) {
            client.kill();
            client.waitForFinished(5000);
            return;
        }
        exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        const QStringList lines =
            QString::fromLocal8Bit(client.readAllStandardError()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("velmora-downloader: ")))
                errors += line + QLatin1Char('\n');
        }
    }

    // Where the client keeps its state file under that home.
    static QString statePath(const QString &home)
    {
        return home + QStringLiteral("/data/velmora-downloader/state.json");
    }
};

// ---------------------------------------------------------------------------
// The window: rows moved by hand, and what a user does and sees.

// A transfer the test moves by hand: every state and every number is set
// from outside, and pause/resume requests are counted and obeyed at once.
class FakeTransfer : public Transfer
{
public:
    explicit FakeTransfer(const QString &name, qint64 size = -1)
    {
        setName(name);
        setTotalSize(size);
    }

    // What a real download would have: set them for a row that has a URL
    // or a file on disk.
    QUrl url() const override { return link; }
    QString filePath() const override { return file; }

    void start() override { ++starts; }
    void pause() override
    {
        ++pauses;
        if (state() == State::Waiting || state() == State::Connecting
            || state() == State::Downloading)
            setState(State::Paused);
    }
    void resume() override
    {
        ++resumes;
        if (state() == State::Paused || state() == State::Failed)
            setState(State::Downloading);
    }

    void set(State state, const QString &text = QString()) { setState(state, text); }
    void progress(qint64 received, qint64 rate = 0)
    {
        setReceived(received);
        setRate(rate);
    }
    void size(qint64 bytes) { setTotalSize(bytes); }

    QUrl link;
    QString file;
    int starts = 0;
    int pauses = 0;
    int resumes = 0;
};

// Settings and standard paths of a scratch folder, so that no test reads or
// writes the settings of whoever runs it.
class ScratchSettings
{
public:
    ScratchSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    bool isValid() const { return m_dir.isValid(); }
    // The window's own settings file, named after the application.
    void clear()
    {
        QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName()).clear();
    }

private:
    QTemporaryDir m_dir;
};

inline QString cellText(MyQDownloadTable *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->text() : QStringLiteral("<no cell>");
}

inline int checkState(MyQDownloadTable *table, int row)
{
    const QTableWidgetItem *cell = table->item(row, 0);
    return cell ? cell->data(Qt::CheckStateRole).toInt() : -1;
}

inline QList<int> selectedRows(MyQDownloadTable *table)
{
    QList<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A right-click as the window system delivers it: the press and release,
// then the context menu event at the same place.
inline void rightClick(MyQDownloadTable *table, int row, int column = 1)
{
    QWidget *viewport = table->viewport();
    const QPoint centre = table->visualRect(table->model()->index(row, column)).center();
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, centre);
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre));
    QApplication::sendEvent(viewport, &event);
}

inline void leftClick(MyQDownloadTable *table, int row, int column = 1,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint centre = table->visualRect(table->model()->index(row, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, centre);
}

// The menu that is open, if any.
inline QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// A menu's entries as the user reads them: text without the mnemonic's "&",
// the key hint after a tab as "[key]", and "(off)" for disabled entries.
inline QStringList menuEntries(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            text = text.left(tab) + QStringLiteral(" [") + text.mid(tab + 1) + QLatin1Char(']');
        if (!action->isEnabled())
            text += QStringLiteral(" (off)");
        entries << text;
    }
    return entries;
}

inline QAction *menuAction(const QMenu *menu, const QString &startOfText)
{
    for (QAction *action : menu->actions()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (!action->isSeparator() && text.startsWith(startOfText))
            return action;
    }
    return nullptr;
}

// Chooses an entry of an open menu as a keyboard user does: Down until it is
// the active entry, then Return. Not with the mouse: on Qt 6.8's offscreen
// platform a synthesized click reaches the popup menu at the entry and still
// triggers nothing, while keys behave the same on every Qt.
inline void chooseMenuEntry(QMenu *menu, const QString &startOfText)
{
    QAction *action = menuAction(menu, startOfText);
    QVERIFY2(action, qPrintable(startOfText));
    QVERIFY2(action->isEnabled(), qPrintable(startOfText));
    for (int step = 0; step < menu->actions().size() && menu->activeAction() != action; ++step)
        QTest::keyClick(menu, Qt::Key_Down);
    QVERIFY2(menu->activeAction() == action, qPrintable(startOfText));
    QTest::keyClick(menu, Qt::Key_Return);
}

// A rich-text tooltip as the user reads it.
inline QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// WCAG contrast of two colours: 1 (none) to 21 (black on white).
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// A dark theme as desktop environments ship it.
inline QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

#endif // DOWNLOADTESTSUPPORT_H
