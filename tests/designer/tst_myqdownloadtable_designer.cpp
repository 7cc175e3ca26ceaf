// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"

#include <QDesignerComponents>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowInterface>
#include <QDesignerFormWindowManagerInterface>
#include <QDesignerIntegration>
#include <QDesignerPropertyEditorInterface>
#include <QDesignerWidgetBoxInterface>
#include <QDesignerWidgetDataBaseInterface>
#include <QDesignerWidgetDataBaseItemInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Runs Qt Designer's own editor core, set up the way the designer program
// sets itself up, with the build tree's plugin folder on QT_PLUGIN_PATH.
class tst_DesignerIntegration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once before the tests and cleanupTestCase() once after them, so
    // all tests share one editor core.
    void initTestCase();
    void cleanupTestCase();

    void registersTheTable();
    void listsItInTheWidgetBox();
    void placesItOnAForm();
    void generatedCodeUsesTheTable();

private:
    // The caller owns the returned form; null means that Designer could not read the XML.
    QDesignerFormWindowInterface *createForm(const QString &childXml);
    static QString domXmlOfTheBoxEntry(QDesignerWidgetBoxInterface *box);

    // A child of the test object, which deletes it; the two editor parts below have no parent and
    // are deleted in cleanupTestCase().
    QDesignerFormEditorInterface *_core = nullptr;
    QDesignerWidgetBoxInterface *_widgetBox = nullptr;
    QDesignerPropertyEditorInterface *_propertyEditor = nullptr;
};

void tst_DesignerIntegration::initTestCase()
{
    // Designer reads and writes its settings; keep the user's out of this.
    QStandardPaths::setTestModeEnabled(true);

    // The core has to exist first, as each later part is created for it and then handed to it.
    _core = QDesignerComponents::createFormEditor(this);
    QDesignerComponents::initializeResources();
    QDesignerComponents::initializePlugins(_core);

    _widgetBox = QDesignerComponents::createWidgetBox(_core, nullptr);
    _core->setWidgetBox(_widgetBox);
    // The path starts with a colon, so it names a file in Qt's resource system and not on disk. It
    // must be set before load(), which reads that file.
    _widgetBox->setFileName(QStringLiteral(":/qt-project.org/widgetbox/widgetbox.xml"));
    QVERIFY(_widgetBox->load());

    // The integration follows the property editor, as in the designer program.
    _propertyEditor = QDesignerComponents::createPropertyEditor(_core, nullptr);
    _core->setPropertyEditor(_propertyEditor);
    _core->setIntegration(new QDesignerIntegration(_core, this));
}

void tst_DesignerIntegration::cleanupTestCase()
{
    // Both were created with a null parent, so the test has to delete them itself, while the core
    // they refer to still exists. If initTestCase() stopped early, the pointer not yet set is null
    // and deleting it does nothing.
    delete _propertyEditor;
    delete _widgetBox;
}

void tst_DesignerIntegration::registersTheTable()
{
    QDesignerWidgetDataBaseInterface *db = _core->widgetDataBase();
    // The index is negative for a class the database does not know, so it is checked before item()
    // uses it.
    const int index = db->indexOfClassName(QStringLiteral("MyQDownloadTable"));
    QVERIFY(index >= 0);
    QDesignerWidgetDataBaseItemInterface *item = db->item(index);
    QVERIFY(item->isCustom());
    QVERIFY(!item->isContainer());
    QCOMPARE(item->group(), QStringLiteral("Velmora UI"));
    QCOMPARE(item->includeFile(), QStringLiteral("MyQDownloadTable.h"));
    QCOMPARE(item->extends(), QStringLiteral("QTableWidget"));
    // Canonical paths have symbolic links resolved, so a link in the plugin folder compares equal
    // to the library file it points to.
    const QString pluginPath = QFileInfo(item->pluginPath()).canonicalFilePath();
    QCOMPARE(pluginPath, QFileInfo(QStringLiteral(VELMORAUI_LIBRARY_FILE)).canonicalFilePath());
}

// Returns the XML of the first custom entry for the table within its group, or a null string if
// there is none. The form tests pass the result straight to createForm(), where an empty fragment
// gives a form without a table, so their later checks fail.
QString tst_DesignerIntegration::domXmlOfTheBoxEntry(QDesignerWidgetBoxInterface *box)
{
    for (int c = 0; c < box->categoryCount(); ++c) {
        const QDesignerWidgetBoxInterface::Category category = box->category(c);
        if (category.name() != QLatin1String("Velmora UI"))
            continue;
        for (int w = 0; w < category.widgetCount(); ++w) {
            // The name alone is not enough: the entry must also be marked as custom, which sets
            // plugin widgets apart from the box's standard ones.
            const QDesignerWidgetBoxInterface::Widget widget = category.widget(w);
            if (widget.name() == QLatin1String("MyQDownloadTable")
                && widget.type() == QDesignerWidgetBoxInterface::Widget::Custom)
                return widget.domXml();
        }
    }
    return QString();
}

void tst_DesignerIntegration::listsItInTheWidgetBox()
{
    const QString domXml = domXmlOfTheBoxEntry(_widgetBox);
    QVERIFY2(!domXml.isEmpty(), "no MyQDownloadTable entry in the group \"Velmora UI\"");
    QVERIFY(domXml.contains(
        QLatin1String("<widget class=\"MyQDownloadTable\" name=\"myQDownloadTable\">")));
}

// A form whose top-level widget holds the given fragment, as Designer pastes
// what is dragged from its widget box.
QDesignerFormWindowInterface *tst_DesignerIntegration::createForm(const QString &childXml)
{
    // The top-level widget has no layout, so a child keeps the geometry given in its own fragment
    // instead of being stretched to 400 by 300.
    const QString ui = QStringLiteral("<ui version=\"4.0\"><class>DownloadsForm</class>"
                                      "<widget class=\"QWidget\" name=\"DownloadsForm\">"
                                      "<property name=\"geometry\"><rect><x>0</x><y>0</y>"
                                      "<width>400</width><height>300</height></rect></property>"
                                      "%1</widget><resources/><connections/></ui>")
                           .arg(childXml);
    QDesignerFormWindowManagerInterface *manager = _core->formWindowManager();
    QDesignerFormWindowInterface *form = manager->createFormWindow(nullptr);
    // On failure the form is deleted here, because the caller gets null and has nothing left to
    // free; its QVERIFY(form) then ends the test.
    if (!form->setContents(ui)) {
        delete form;
        return nullptr;
    }
    manager->setActiveFormWindow(form);
    return form;
}

void tst_DesignerIntegration::placesItOnAForm()
{
    // The form has no parent, so the scoped pointer deletes it, and the table with it, even when a
    // failed check returns early.
    QScopedPointer<QDesignerFormWindowInterface> form(createForm(domXmlOfTheBoxEntry(_widgetBox)));
    QVERIFY(form);

    const QList<MyQDownloadTable *> tables =
        form->mainContainer()->findChildren<MyQDownloadTable *>();
    QCOMPARE(tables.size(), 1);
    MyQDownloadTable *table = tables.constFirst();
    QCOMPARE(table->objectName(), QStringLiteral("myQDownloadTable"));
    // Position and size come from the plugin's XML: x and y 0, width and height 100.
    QCOMPARE(table->geometry(), QRect(0, 0, 100, 100));
    QCOMPARE(table->columnCount(), 6);
    // A managed widget is one the form editor treats as part of the design, not just a child
    // object that happens to be there.
    QVERIFY(form->isManaged(table));
}

void tst_DesignerIntegration::generatedCodeUsesTheTable()
{
    QScopedPointer<QDesignerFormWindowInterface> form(createForm(domXmlOfTheBoxEntry(_widgetBox)));
    QVERIFY(form);
    // Turns the form back into .ui text. The fragment names only the class, so the header checked
    // next has to be added by Designer when it saves.
    const QString saved = form->contents();
    QVERIFY2(saved.contains(QLatin1String("<header>MyQDownloadTable.h</header>")),
             qPrintable(saved));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("downloadsform.ui")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(saved.toUtf8());
    // Closing flushes the buffered text; uic is a separate process and would otherwise read an
    // incomplete file.
    file.close();

    QProcess uic;
    // With no output option uic writes the generated header to standard output, which is read
    // below.
    uic.start(QStringLiteral(VELMORAUI_UIC), QStringList() << file.fileName());
    // Also false if uic could not be started. The exit status is checked before the exit code,
    // which means something only after a normal exit.
    QVERIFY(uic.waitForFinished());
    QCOMPARE(uic.exitStatus(), QProcess::NormalExit);
    QVERIFY2(uic.exitCode() == 0, uic.readAllStandardError().constData());
    const QString code = QString::fromUtf8(uic.readAllStandardOutput());

    QVERIFY2(code.contains(QLatin1String("#include \"MyQDownloadTable.h\"")), qPrintable(code));
    // Captures the constructor's argument. A line such as "myQDownloadTable = new
    // MyQDownloadTable(DownloadsForm);" gives "DownloadsForm", which shows that the table is
    // created as a child of the form's top-level widget.
    const QRegularExpression construction(
        QStringLiteral("myQDownloadTable = new MyQDownloadTable\\((\\w+)\\);"));
    const QRegularExpressionMatch match = construction.match(code);
    QVERIFY2(match.hasMatch(), qPrintable(code));
    QCOMPARE(match.captured(1), QStringLiteral("DownloadsForm"));
}

QTEST_MAIN(tst_DesignerIntegration)
#include "tst_myqdownloadtable_designer.moc"
