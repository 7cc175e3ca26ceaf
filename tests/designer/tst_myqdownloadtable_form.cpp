// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "ui_downloadsform.h"

// Where Qt has no UiTools module (the Qt for Windows built from Debian's
// qtbase alone), only the form compiled by uic is tested.
#ifndef VELMORAUI_TEST_WITHOUT_UILOADER
#include <QUiLoader>
#endif
#include <QtTest>

// A form that places the table, used both ways an application can: compiled
// by uic into code, and loaded at run time by QUiLoader through the plugin.
class DownloadsForm : public QWidget
{
    Q_OBJECT

public:
    DownloadsForm() { ui.setupUi(this); }

    Ui::DownloadsForm ui;
    QList<quint32> stopped;

private Q_SLOTS:
    // Connected by the generated setupUi() through connectSlotsByName().
    void on_myQDownloadTable_SiStopDownload(quint32 row) { stopped.append(row); }
};

class tst_DownloadsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void generatedCode();
#ifndef VELMORAUI_TEST_WITHOUT_UILOADER
    void uiLoaderListsTheTable();
    void uiLoaderCreatesTheTable();
    void uiLoaderWithoutThePluginFallsBack();
#endif

private:
#ifndef VELMORAUI_TEST_WITHOUT_UILOADER
    QWidget *loadForm(QUiLoader &loader);
#endif

    QString _designerPluginDir;
};

void tst_DownloadsForm::initTestCase()
{
    _designerPluginDir = qEnvironmentVariable("VELMORAUI_DESIGNER_PLUGIN_DIR");
    QVERIFY2(!_designerPluginDir.isEmpty(), "VELMORAUI_DESIGNER_PLUGIN_DIR names no folder");
    QVERIFY(QFileInfo(_designerPluginDir).isDir());
}

void tst_DownloadsForm::generatedCode()
{
    DownloadsForm form;
    MyQDownloadTable *table = form.ui.myQDownloadTable;
    QVERIFY(table);
    QCOMPARE(table->parentWidget(), &form);
    QCOMPARE(table->objectName(), QStringLiteral("myQDownloadTable"));
    // The form's empty <column/> entries leave the table's own headers alone.
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Status"));

    table->AddNewRow(QStringLiteral("debian.iso"));
    form.resize(400, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect cell = table->visualItemRect(table->item(0, 1));
    // What a mouse sends: a click, then the second press that the platform
    // reports as a double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(form.stopped, QList<quint32>() << 0);
}

#ifndef VELMORAUI_TEST_WITHOUT_UILOADER
QWidget *tst_DownloadsForm::loadForm(QUiLoader &loader)
{
    QFile file(QStringLiteral(VELMORAUI_FORM_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return loader.load(&file);
}

void tst_DownloadsForm::uiLoaderListsTheTable()
{
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(_designerPluginDir);
    QVERIFY(loader.availableWidgets().contains(QStringLiteral("MyQDownloadTable")));
}

// QUiLoader silently builds the <extends> class when it finds no plugin, so
// only the class of the loaded widget shows that the plugin did the work.
void tst_DownloadsForm::uiLoaderCreatesTheTable()
{
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(_designerPluginDir);
    QScopedPointer<QWidget> form(loadForm(loader));
    QVERIFY2(form, qPrintable(loader.errorString()));

    auto *widget = form->findChild<QWidget *>(QStringLiteral("myQDownloadTable"));
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), "MyQDownloadTable");
    // One library in the process: the plugin's class is the one linked here.
    QCOMPARE(widget->metaObject(), &MyQDownloadTable::staticMetaObject);
    auto *table = qobject_cast<MyQDownloadTable *>(widget);
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 6);
}

void tst_DownloadsForm::uiLoaderWithoutThePluginFallsBack()
{
    QUiLoader loader;
    loader.clearPluginPaths();
    QVERIFY(!loader.availableWidgets().contains(QStringLiteral("MyQDownloadTable")));
    QScopedPointer<QWidget> form(loadForm(loader));
    QVERIFY(form);
    auto *widget = form->findChild<QWidget *>(QStringLiteral("myQDownloadTable"));
    QVERIFY(widget);
    QVERIFY(!qobject_cast<MyQDownloadTable *>(widget));
    QCOMPARE(widget->metaObject()->className(), "QTableWidget");
}
#endif

QTEST_MAIN(tst_DownloadsForm)
#include "tst_myqdownloadtable_form.moc"
