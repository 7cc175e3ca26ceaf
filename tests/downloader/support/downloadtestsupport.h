// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADTESTSUPPORT_H
#define DOWNLOADTESTSUPPORT_H

#include "MyQDownloadTable.h"
#include "statustext.h"
#include "transfer.h"

#include <QtTest>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProxyStyle>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

// A style that notes, per cell, the text a view hands it to draw and the
// width the text has there, so that a test can tell what a user sees in a
// cell: the text whole, or cut by the style. Set it on the view alone.
class ItemTextRecorder : public QProxyStyle
{
public:
    struct Drawn
    {
        QString text;
        int room = 0; // the width the style gives the text
        int width = 0; // the width the text needs
        bool whole() const { return width <= room; }
    };

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                Drawn drawn;
                drawn.text = item->text;
                drawn.room = subElementRect(SE_ItemViewItemText, item, widget).width()
                    - 2 * (pixelMetric(PM_FocusFrameHMargin, item, widget) + 1);
                drawn.width = item->fontMetrics.horizontalAdvance(item->text);
                drawnCells[qMakePair(item->index.row(), item->index.column())] = drawn;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable QMap<QPair<int, int>, Drawn> drawnCells;
};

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
        texts << StatusText::sentence(*transfer);
        connect(transfer, &Transfer::changed, this, [this, transfer] {
            if (texts.last() != StatusText::sentence(*transfer))
                texts << StatusText::sentence(*transfer);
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

// The client's environment, with its state under home (XDG variables), so
// that no test reads or writes the user's own state, and with the pauses
// between retries shortened a thousandfold.
// The variables in `environment` are set on top of the test's own
// environment, from which every proxy and certificate setting is removed
// first: only what a test sets reaches the client.
inline QProcessEnvironment clientEnvironment(const QString &home,
                                             const QProcessEnvironment &environment =
                                                 QProcessEnvironment())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                              "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY", "SSL_CERT_FILE",
                              "SSL_CERT_DIR", "NETRC" })
        env.remove(QString::fromLatin1(name));
    const QStringList extra = environment.keys();
    for (const QString &name : extra)
        env.insert(name, environment.value(name));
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

// The client's own lines ("velmora-downloader: ...") of what it wrote on
// stderr, without Qt's debug output.
inline QString clientMessages(const QByteArray &stderrOutput)
{
    QString messages;
    const QStringList lines = QString::fromLocal8Bit(stderrOutput).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("velmora-downloader: ")))
            messages += line + QLatin1Char('\n');
    }
    return messages;
}

// The client program, run to its end. The event loop runs meanwhile: the
// test's own server answers it. Its standard input is the file
// standardInput, if one is named.
struct ClientRun
{
    int exitCode = -1;
    QString errors; // the client's own messages on stderr, without Qt's debug output
    bool finished = false;
    QByteArray output; // all it wrote on stdout
    QByteArray standardError; // and on stderr, Qt's lines included

    ClientRun(const QString &program, const QStringList &arguments, const QString &home,
              const QString &workingDirectory = QString(),
              const QProcessEnvironment &environment = QProcessEnvironment(),
              const QString &standardInput = QString())
    {
        QProcess client;
        client.setProcessEnvironment(clientEnvironment(home, environment));
        if (!workingDirectory.isEmpty())
            client.setWorkingDirectory(workingDirectory);
        if (!standardInput.isEmpty())
            client.setStandardInputFile(standardInput);
        QSignalSpy done(&client, &QProcess::finished);
        client.start(program, arguments);
        finished = client.waitForStarted(30000) && (done.count() > 0 || done.wait(120000));
        if (!finished) {
            client.kill();
            client.waitForFinished(5000);
            return;
        }
        exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        output = client.readAllStandardOutput();
        standardError = client.readAllStandardError();
        errors = clientMessages(standardError);
    }

    // Where the client keeps its state file under that home.
    static QString statePath(const QString &home)
    {
        return home + QStringLiteral("/data/velmora-downloader/state.json");
    }
};

// A file system of the given type (tmpfs by default) mounted over dir for
// as long as it lives (mount -o options), for a full or read-only disk, or
// one without extended attributes (ramfs); root only. isMounted() false
// with the reason when it cannot be had.
class ScratchMount
{
public:
    ScratchMount(const QString &dir, const QString &options,
                 const QString &type = QStringLiteral("tmpfs"))
        : m_dir(dir)
    {
        QDir().mkpath(dir);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    { QStringLiteral("-t"), type, QStringLiteral("-o"), options, type, dir });
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
        if (!m_mounted)
            m_reason = QStringLiteral("cannot mount a %1 (%2) here: %3")
                           .arg(type, options,
                                QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
    }
    ~ScratchMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir });
    }
    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }

private:
    QString m_dir;
    QString m_reason;
    bool m_mounted = false;
};

// A user extended attribute of path as the system reads it, or
// "<none>".
inline QByteArray userAttribute(const QString &path, const char *name)
{
#ifdef Q_OS_LINUX
    QByteArray value(65536, Qt::Uninitialized);
    const ssize_t size =
        ::lgetxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    if (size >= 0)
        return value.left(int(size));
#else
    Q_UNUSED(path);
    Q_UNUSED(name);
#endif
    return QByteArrayLiteral("<none>");
}

inline bool setUserAttribute(const QString &path, const char *name, const QByteArray &value)
{
#ifdef Q_OS_LINUX
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(),
                       size_t(value.size()), 0)
        == 0;
#else
    Q_UNUSED(path);
    Q_UNUSED(name);
    Q_UNUSED(value);
    return false;
#endif
}

// Whether files in dir can carry user extended attributes.
inline bool hasUserAttributes(const QString &dir)
{
    QDir().mkpath(dir);
    const QString probe = QDir(dir).filePath(QStringLiteral(".attribute-probe"));
    const bool ok = writeFile(probe, "probe") && setUserAttribute(probe, "user.probe", "1");
    QFile::remove(probe);
    return ok;
}

// The client program running beside the test, for tests of several at once:
// started, watched through its messages, killed or waited for.
class ClientProcess
{
public:
    ClientProcess(const QString &program, const QStringList &arguments, const QString &home)
    {
        m_process.setProcessEnvironment(clientEnvironment(home));
        m_process.start(program, arguments);
        m_process.waitForStarted(30000);
        m_pid = m_process.processId();
    }
    ~ClientProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Its process id, also after it ended.
    qint64 pid() const { return m_pid; }
    // Its messages so far.
    QString messages()
    {
        m_stderr += m_process.readAllStandardError();
        return clientMessages(m_stderr);
    }
    // What it wrote on stdout so far.
    QByteArray output()
    {
        m_stdout += m_process.readAllStandardOutput();
        return m_stdout;
    }
    // Runs the event loop until a message containing text has come, or the
    // program ended.
    bool waitForMessage(const QString &text)
    {
        QElapsedTimer clock;
        clock.start();
        while (!messages().contains(text) && clock.elapsed() < 60000) {
            if (m_process.state() == QProcess::NotRunning)
                return messages().contains(text);
            QTest::qWait(20);
        }
        return messages().contains(text);
    }
    // SIGKILL, and the end of the process.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // The exit status once it ended by itself, -1 if it crashed or was
    // killed, -2 if it did not end in time. The event loop runs meanwhile.
    int finish()
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < 120000)
            QTest::qWait(20);
        if (m_process.state() != QProcess::NotRunning)
            return -2;
        messages();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QByteArray m_stderr;
    QByteArray m_stdout;
    qint64 m_pid = 0;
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
    QString directory() const override { return folder; }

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

    // A text of its own, as a row of an earlier list that kept only its text.
    void set(State state, const QString &text = QString())
    {
        setState(state,
                 text.isEmpty() ? TransferStatus()
                                : TransferStatus::of(TransferStatus::Reason::SavedText, text));
    }
    void set(State state, const TransferStatus &status) { setState(state, status); }
    void progress(qint64 received, qint64 rate = 0)
    {
        setReceived(received);
        setRate(rate);
    }
    void size(qint64 bytes) { setTotalSize(bytes); }
    // As a download does that finished without a size anyone stated.
    void confirm(bool confirmed) { setConfirmed(confirmed); }
    // As a download does once the server names the file.
    void rename(const QString &name) { setName(name); }

    QUrl link;
    QString file;
    QString folder;
    int starts = 0;
    int pauses = 0;
    int resumes = 0;
};

// A download of 500 MiB that resumed at 119 MiB (124977152 bytes) and has
// run at 2 MiB/s for two seconds since, up to 135 MiB: 3 minutes left by
// the clock `now` that its row reads. Added to the table binding first.
inline void resumeHalfway(FakeTransfer *transfer, qint64 *now)
{
    const qint64 MiB = 1024 * 1024;
    transfer->progress(131 * MiB);
    TransferStatus resumed = TransferStatus::withNote(TransferStatus::Note::ResumedAt);
    resumed.resumedAt = 124977152;
    transfer->set(Transfer::State::Downloading, resumed);
    for (qint64 received = 131 * MiB + MiB / 2; received <= 135 * MiB; received += MiB / 2) {
        *now += 250;
        transfer->progress(received, 2 * MiB);
    }
}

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
    // Where that file is: in the scratch folder, never the user's.
    QString fileName() const
    {
        return QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName())
            .fileName();
    }
    bool holdsFile() const { return fileName().startsWith(m_dir.path() + QLatin1Char('/')); }
    // A value as the file on disk has it now, read afresh.
    QVariant saved(const QString &key) const
    {
        return QSettings(fileName(), QSettings::IniFormat).value(key);
    }

private:
    QTemporaryDir m_dir;
};

// How long a test waits for what follows at once on a quiet machine (a
// dialog opening, a reply over loopback, a state the event loop reaches):
// ample for a sanitizer build on two loaded cores. Waiting ends as soon as
// the thing happens, so the bound costs time only when something is wrong.
constexpr int patienceMs = 30000;

// QtTest's QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE with that bound
// instead of their five seconds, for every test that includes this; a bound
// of a test's own stays as written (QTRY_*_WITH_TIMEOUT).
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, patienceMs)
#define QTRY_VERIFY2(expr, messageExpression)                                                      \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, patienceMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, patienceMs)

// The top-level widgets shown now and which one is active, for a message
// when a wait for a window gives up.
inline QByteArray shownWindows()
{
    QStringList shown;
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                    + widget->objectName()
                    + (widget->isActiveWindow() ? QStringLiteral(" (active)") : QString());
    }
    return shown.join(QLatin1String(", ")).toLocal8Bit();
}

// The window of type T named name (a dialog the window opened) once it is
// shown and active, so that keys reach it; null (with a note of what is
// shown instead) when it does not come. On the offscreen platform the window
// system calls a dialog active before the application does.
template <typename T>
T *waitForActiveWindow(const char *name)
{
    T *found = nullptr;
    const auto visible = [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *candidate = qobject_cast<T *>(widget);
            if (candidate && candidate->isVisible() && candidate->isActiveWindow()
                && candidate->objectName() == QLatin1String(name)) {
                found = candidate;
                return true;
            }
        }
        return false;
    };
    if (QTest::qWaitFor(visible, patienceMs))
        return found;
    qWarning("No active %s; shown: %s", name, shownWindows().constData());
    return nullptr;
}

// Makes window active again once a dialog over it has closed: the window
// manager's part, which the offscreen platform leaves undone.
inline bool reactivate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return window->isActiveWindow(); }, patienceMs);
}

// The window sizes that the layout and accessibility tests look at, as a
// "size" column: 480 and 960 pixels wide at scale 1; at scale 2 a 1280x800
// screen (640x400 logical pixels, less a panel and the window frame) and
// half of it.
inline void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    if (qFuzzyCompare(qApp->devicePixelRatio(), 2.0)) {
        QTest::newRow("1280x800 screen at 2x") << QSize(620, 340);
        QTest::newRow("half of it") << QSize(480, 340);
    } else {
        QTest::newRow("480 px") << QSize(480, 300);
        QTest::newRow("960 px") << QSize(960, 400);
    }
}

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

// The mouse moved to pos over widget with buttons held, as the window
// system reports it between a press and its release.
inline void mouseMoveHeld(QWidget *widget, const QPoint &pos,
                          Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Keeps a picture of a test's window as NAME.png in VELMORA_SCREENSHOT_DIR,
// where scripts/client-screenshots.sh asks for one; nothing otherwise.
inline bool keepScreenshot(QWidget *widget, const QString &name)
{
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    return dir.isEmpty()
        || widget->grab().save(
            QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

// The rows a search leaves shown, from the top.
inline QList<int> shownRows(const MyQDownloadTable *table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            rows << row;
    }
    return rows;
}

// The menu that is open, if any.
inline QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The menu that is open once the window system has shown it (its window
// exposed): by then the window system's events of its showing, the
// activation of its popup window among them, have been delivered.
inline QMenu *shownMenu()
{
    QMenu *menu = openMenu();
    const QWindow *window = menu && menu->isVisible() ? menu->windowHandle() : nullptr;
    return window && window->isExposed() ? menu : nullptr;
}

// Runs act on the menu that opens next, from within the menu's own event
// loop: a tool button opens its menu with exec(), and the key or click that
// opened it returns only once the menu is closed. Gives up after timeoutMs.
// It waits for the menu to be shown (shownMenu()), not merely visible to
// the application: a poll that comes due before the menu's loop has
// delivered the window system's events would close the menu before its
// activation arrives, and that late activation of a closed popup would
// leave no window active, the main window's keys without a receiver.
inline void whenMenuOpens(QObject *context, std::function<void(QMenu *)> act,
                          int timeoutMs = patienceMs)
{
    auto *timer = new QTimer(context);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, context, [timer, clock, act, timeoutMs] {
        QMenu *menu = shownMenu();
        if (!menu && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (menu)
            act(menu);
    });
    timer->start(10);
}

// Whether menu opens from a menu bar (and shows every entry's key) rather
// than as a context menu (which shows a key only where the entry says so).
inline bool opensFromMenuBar(const QMenu *menu)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QList<QObject *> owners = menu->menuAction()->associatedObjects();
#else
    const QList<QWidget *> owners = menu->menuAction()->associatedWidgets();
#endif
    for (const QObject *owner : owners) {
        if (owner->inherits("QMenuBar"))
            return true;
        if (const auto *parentMenu = qobject_cast<const QMenu *>(owner))
            return opensFromMenuBar(parentMenu);
    }
    return false;
}

// A menu's entries as the user reads them: text without the mnemonic's "&",
// the key hint as "[key]" (written after a tab, or the entry's shortcut as
// QMenu draws it), and "(off)" for disabled entries.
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
        else if (!action->shortcut().isEmpty()
                 && (action->isShortcutVisibleInContextMenu() || opensFromMenuBar(menu)))
            text += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::NativeText)
                + QLatin1Char(']');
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

// The accessibility events the application sends while this lives, taken
// where the bridge to a screen reader would take them: what happened, to
// what, and the name and role of what it is about (for a table's focus,
// the cell). Qt sends them only while a screen reader's bridge is active
// (QAccessible::isActive(): a session with an AT-SPI bus), never on the
// offscreen platform.
class AccessibleEvents
{
public:
    struct Event
    {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child = -1;
        QString name;
        QAccessible::Role role = QAccessible::NoRole;
    };

    AccessibleEvents()
    {
        current() = this;
        m_previous = QAccessible::installUpdateHandler(&AccessibleEvents::handle);
    }
    ~AccessibleEvents()
    {
        QAccessible::installUpdateHandler(m_previous);
        current() = nullptr;
    }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    // The events of one type about object, in order.
    QList<Event> of(QAccessible::Event type, const QObject *object) const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.type == type && event.object == object)
                found << event;
        }
        return found;
    }

    QList<Event> events;

private:
    static AccessibleEvents *&current()
    {
        static AccessibleEvents *recorder = nullptr;
        return recorder;
    }
    static void handle(QAccessibleEvent *event)
    {
        AccessibleEvents *recorder = current();
        if (!recorder)
            return;
        Event recorded;
        recorded.type = event->type();
        recorded.object = event->object();
        recorded.child = event->child();
        // Only for what a screen reader speaks of: an object on its way out
        // has no interface to ask.
        if (event->type() == QAccessible::Focus || event->type() == QAccessible::NameChanged) {
            if (QAccessibleInterface *iface = event->accessibleInterface()) {
                recorded.name = iface->text(QAccessible::Name);
                recorded.role = iface->role();
            }
        }
        recorder->events << recorded;
    }

    QAccessible::UpdateHandler m_previous = nullptr;
};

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
