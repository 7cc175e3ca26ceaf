// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Qt Designer loads the library as a plugin, uses it and unloads it again,
// possibly many times in one session. This test does the same a hundred
// times through QPluginLoader: once with the loader's default hints, under
// which Qt keeps the code mapped and only the plugin object comes and goes,
// and once with unloading allowed, so that every unload unmaps the library
// and every load starts it afresh (the test does not link it). Under
// AddressSanitizer a dangling registration, a plugin object that outlives its
// code or a leak shows up here.

#include "tabletestsupport.h"

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QFileInfo>
#include <QHeaderView>
#include <QPluginLoader>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#elif defined(Q_OS_WIN)
#include <QDir>
#include <qt_windows.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
#define VELMORAUI_CAN_TELL_MAPPED
bool isMapped(const QString &file)
{
    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
#elif defined(Q_OS_WIN)
#define VELMORAUI_CAN_TELL_MAPPED
// Asks for the module by its full path, which is how the loader tells a DLL
// apart, and takes no reference on it.
bool isMapped(const QString &file)
{
    const QString native = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    return GetModuleHandleW(reinterpret_cast<const wchar_t *>(native.utf16())) != nullptr;
}
#endif

} // namespace

class tst_MyQDownloadTablePluginCycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loadUseUnload_data();
    void loadUseUnload();

private:
    QString _pluginFile;
};

void tst_MyQDownloadTablePluginCycle::initTestCase()
{
    _pluginFile = QStringLiteral(VELMORAUI_PLUGIN_FILE);
    QVERIFY2(QFileInfo::exists(_pluginFile), qPrintable(_pluginFile));
#ifdef VELMORAUI_CAN_TELL_MAPPED
    QVERIFY2(!isMapped(_pluginFile), "the test must not link the library it loads");
#endif
}

void tst_MyQDownloadTablePluginCycle::loadUseUnload_data()
{
    QTest::addColumn<bool>("unmap");
    // In this order: once the default hints have mapped the library, it
    // stays mapped for the rest of the process.
    QTest::newRow("unloading allowed, code unmapped") << true;
    QTest::newRow("default hints, code stays mapped") << false;
}

void tst_MyQDownloadTablePluginCycle::loadUseUnload()
{
    QFETCH(bool, unmap);

    MessageCapture capture;
    QStringList &messages = capture.messages;
    for (int cycle = 0; cycle < 100; ++cycle) {
        // Hints first, file second: on newer Qt (6.8) the hints of a loader
        // that already names a file can only grow, so clearing
        // PreventUnloadHint after QPluginLoader(file) is silently ignored and
        // the library stays mapped for good.
        QPluginLoader loader;
        if (unmap)
            loader.setLoadHints(QLibrary::LoadHints());
        loader.setFileName(_pluginFile);
        QCOMPARE(bool(loader.loadHints() & QLibrary::PreventUnloadHint), !unmap);
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        QPointer<QObject> plugin = loader.instance();
        QVERIFY(plugin);
        QCOMPARE(loader.instance(), plugin.data());
        auto *widgets = qobject_cast<QDesignerCustomWidgetInterface *>(plugin);
        QVERIFY(widgets);
        QCOMPARE(widgets->name(), QStringLiteral("MyQDownloadTable"));
        widgets->initialize(nullptr);
        QVERIFY(widgets->isInitialized());

        {
            QWidget form;
            QList<QPointer<QWidget>> created;
            for (int i = 0; i < 4; ++i) {
                QWidget *widget = widgets->createWidget(i % 2 ? &form : nullptr);
                QVERIFY(widget);
                QCOMPARE(widget->parentWidget(), i % 2 ? &form : nullptr);
                created << widget;

                // Use it the way a form does, through the toolkit only.
                auto *table = qobject_cast<QTableWidget *>(widget);
                QVERIFY(table);
                QCOMPARE(widget->metaObject()->className(), "MyQDownloadTable");
                QCOMPARE(table->columnCount(), int(ColumnCount));
                QCOMPARE(table->horizontalHeaderItem(ProgressColumn)->text(),
                         QStringLiteral("Progress"));
                table->insertRow(0);
                table->resize(300, 200);
                table->show();
                (void)table->grab(); // paints through the library's delegate

                // The double-click slot closes the guard and starts its timer;
                // the second call is refused, so the library's own code ran.
                messages.clear();
                for (int click = 0; click < 2; ++click)
                    QVERIFY(requestToggle(table, nullptr));
                QCOMPARE(messages, QStringList { RefusedMessage });
            }
            // Designer deletes the widgets it placed: the parentless ones
            // itself, the others with the form.
            delete created.at(0).data();
            delete created.at(2).data();
            QCoreApplication::processEvents();
        }

        QVERIFY2(loader.unload(), qPrintable(loader.errorString()));
        QVERIFY(plugin.isNull()); // the loader deletes the plugin object
#ifdef VELMORAUI_CAN_TELL_MAPPED
        if (unmap)
            QVERIFY2(!isMapped(_pluginFile),
                     qPrintable(QStringLiteral("still mapped after unload %1").arg(cycle + 1)));
#endif
    }
}

QTEST_MAIN(tst_MyQDownloadTablePluginCycle)
#include "tst_myqdownloadtable_plugin_cycle.moc"
