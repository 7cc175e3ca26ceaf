// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "MyQDownloadTablePlugin.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QXmlStreamReader>
#include <QtTest>

// The library's own entry point, reached through the link rather than the
// loader; it shares its instance holder with whatever copy the loader maps.
extern "C" QObject *qt_plugin_instance();

// Loads the plugin the way Qt Designer does: through QPluginLoader, from the
// designer plugin folder of the build tree or of an installation.
class tst_MyQDownloadTablePlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase() runs once, while init() and cleanup() run around every test and every data
    // row, so each starts with a new loader and a new plugin object.
    void initTestCase();
    void init();
    void cleanup();

    void metaData();
    void oneInstanceAtATime();
    void oneLibraryForApplicationAndLoader();
    void metaObject();
    // Qt Test pairs a function with the one of the same name plus "_data" and runs it once per row
    // of that table.
    void metaCast_data();
    void metaCast();
    void describesTheTable();
    void domXml();
    void initialize();
    void createWidget_data();
    void createWidget();

private:
    QString _pluginFile;
    QPluginLoader *_loader = nullptr;
    // The current plugin object. A test that deletes it must store the replacement here, as
    // oneInstanceAtATime() does.
    QObject *_instance = nullptr;
};

// Compared character by character, so the one-space indents and the final newline count too.
static const char ExpectedDomXml[] =
    "<widget class=\"MyQDownloadTable\" name=\"myQDownloadTable\">\n"
    " <property name=\"geometry\">\n"
    "  <rect>\n"
    "   <x>0</x>\n"
    "   <y>0</y>\n"
    "   <width>100</width>\n"
    "   <height>100</height>\n"
    "  </rect>\n"
    " </property>\n"
    "</widget>\n";

void tst_MyQDownloadTablePlugin::initTestCase()
{
    const QString dir = qEnvironmentVariable("VELMORAUI_DESIGNER_PLUGIN_DIR");
    QVERIFY2(!dir.isEmpty(), "VELMORAUI_DESIGNER_PLUGIN_DIR names no folder");
    const QDir designerDir(dir);
    const QStringList files = designerDir.entryList(QDir::Files);
    // Exactly one file may lie in the folder, since the test takes the first entry as the plugin
    // without looking for a name.
    QCOMPARE(files.size(), 1);
    _pluginFile = designerDir.absoluteFilePath(files.constFirst());
    // Judges only by the file name's suffix; whether the library loads is found out in init().
    QVERIFY2(QLibrary::isLibrary(_pluginFile), qPrintable(_pluginFile));
}

void tst_MyQDownloadTablePlugin::init()
{
    _loader = new QPluginLoader(_pluginFile, this);
    // Loads the library if needed and creates the plugin object, or returns the one that already
    // exists. It returns null on failure, and the loader then holds the reason.
    _instance = _loader->instance();
    QVERIFY2(_instance, qPrintable(_loader->errorString()));
}

// The plugin object belongs to whoever holds it; the library never deletes it.
void tst_MyQDownloadTablePlugin::cleanup()
{
    // Asks the loader instead of using _instance, which might point to an object the test has
    // already deleted. If the object is gone, instance() makes a new one, and that is deleted
    // here, so no initialized object is carried over to the next test. The loader goes last
    // because it is needed for this call.
    delete _loader->instance();
    delete _loader;
    _loader = nullptr;
    _instance = nullptr;
}

void tst_MyQDownloadTablePlugin::metaData()
{
    // Read from the data that moc embeds in the library, not from the plugin object.
    const QJsonObject metaData = _loader->metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(),
             QStringLiteral(QDesignerCustomWidgetInterface_iid));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(),
             QStringLiteral("MyQDownloadTablePlugin"));
#ifdef QT_NO_DEBUG
    // The expected value is taken from this test's own build, so the test and the library must be
    // built in the same mode, debug or release.
    const bool debugBuild = false;
#else
    const bool debugBuild = true;
#endif
    QVERIFY(metaData.value(QStringLiteral("debug")).isBool());
    QCOMPARE(metaData.value(QStringLiteral("debug")).toBool(), debugBuild);
    // This key holds the contents of a JSON file named in the plugin's declaration; an empty
    // object means that none are embedded.
    QVERIFY(metaData.value(QStringLiteral("MetaData")).toObject().isEmpty());
}

void tst_MyQDownloadTablePlugin::oneInstanceAtATime()
{
    // As long as the object lives, asking again must give the same one, and it has no parent that
    // would delete it.
    QCOMPARE(_loader->instance(), _instance);
    QCOMPARE(_instance->parent(), nullptr);

    // Mark the first object so that a fresh one can be told apart even if the
    // allocator hands out the same address again.
    auto *iface = qobject_cast<QDesignerCustomWidgetInterface *>(_instance);
    QVERIFY(iface);
    iface->initialize(nullptr);
    // The spy has to be connected before the delete, since destroyed() is emitted from the
    // object's destructor.
    QSignalSpy destroyed(_instance, &QObject::destroyed);
    delete _instance;
    QCOMPARE(destroyed.count(), 1);

    // The library must notice that its object is gone and build another instead of returning the
    // dangling pointer. The new one is recognized by isInitialized() being false, as the first was
    // initialized above.
    QObject *fresh = _loader->instance();
    QVERIFY(fresh);
    QCOMPARE(fresh->parent(), nullptr);
    QVERIFY(!qobject_cast<QDesignerCustomWidgetInterface *>(fresh)->isInitialized());
    QCOMPARE(_loader->instance(), fresh);
    // The old pointer is dangling by now, so the field is moved on to the live object.
    _instance = fresh;
}

// A second copy of the library would have its own holder and its own
// MyQDownloadTable meta-object, and qobject_cast would fail on tables that the
// plugin creates.
void tst_MyQDownloadTablePlugin::oneLibraryForApplicationAndLoader()
{
    QCOMPARE(qt_plugin_instance(), _instance);

    QScopedPointer<QWidget> widget(
        qobject_cast<QDesignerCustomWidgetInterface *>(_instance)->createWidget(nullptr));
    // Compares addresses, not names: two loaded copies of the class would have equal names but
    // different meta-objects.
    QCOMPARE(widget->metaObject(), &MyQDownloadTable::staticMetaObject);
    QVERIFY(qobject_cast<MyQDownloadTable *>(widget.data()));
}

void tst_MyQDownloadTablePlugin::metaObject()
{
    const QMetaObject *mo = _instance->metaObject();
    QCOMPARE(mo->className(), "MyQDownloadTablePlugin");
    QCOMPARE(mo->superClass(), &QObject::staticMetaObject);
    // These counts include inherited members, so equality with QObject's means that the plugin
    // class adds no signals, slots, invokable methods or properties of its own.
    QCOMPARE(mo->methodCount(), QObject::staticMetaObject.methodCount());
    QCOMPARE(mo->propertyCount(), QObject::staticMetaObject.propertyCount());
    QCOMPARE(mo->enumeratorCount(), 0);
    QCOMPARE(mo->classInfoCount(), 0);
}

// The second column says which pointer the cast must return: the address of the object, the
// address of its interface base, or null.
void tst_MyQDownloadTablePlugin::metaCast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("class") << QByteArray("MyQDownloadTablePlugin") << "object";
    QTest::newRow("interface") << QByteArray("QDesignerCustomWidgetInterface") << "interface";
    // qobject_cast to an interface looks it up by this id, so the id must work as well as the
    // class name.
    QTest::newRow("interface id") << QByteArray(QDesignerCustomWidgetInterface_iid) << "interface";
    QTest::newRow("QObject") << QByteArray("QObject") << "object";
    // The plugin offers a single widget, so asking for the collection interface, by name or by id,
    // must give null.
    QTest::newRow("collection") << QByteArray("QDesignerCustomWidgetCollectionInterface") << "null";
    QTest::newRow("collection id")
        << QByteArray(QDesignerCustomWidgetCollectionInterface_iid) << "null";
    QTest::newRow("unknown") << QByteArray("MyQDownloadTable") << "null";
    QTest::newRow("null") << QByteArray() << "null";
}

void tst_MyQDownloadTablePlugin::metaCast()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    // The interface is the second base, so its address differs from the
    // object's; static_cast knows the layout without using the meta-object.
    auto *plugin = static_cast<MyQDownloadTablePlugin *>(_instance);
    void *asInterface = static_cast<QDesignerCustomWidgetInterface *>(plugin);
    QVERIFY(asInterface != static_cast<void *>(_instance));

    // constData() of a null QByteArray points to an empty string, so the null row needs this test
    // to really pass a null pointer.
    void *result = _instance->qt_metacast(name.isNull() ? nullptr : name.constData());
    if (expected == QLatin1String("object"))
        QCOMPARE(result, static_cast<void *>(_instance));
    else if (expected == QLatin1String("interface"))
        QCOMPARE(result, asInterface);
    else
        QCOMPARE(result, nullptr);
}

void tst_MyQDownloadTablePlugin::describesTheTable()
{
    auto *iface = qobject_cast<QDesignerCustomWidgetInterface *>(_instance);
    QVERIFY(iface);
    // The left side was found through the meta-object and the right side through the compiler's
    // knowledge of the layout. As void pointers they compare as plain addresses, so a wrong offset
    // in the cast would show.
    QCOMPARE(static_cast<void *>(iface),
             static_cast<void *>(static_cast<QDesignerCustomWidgetInterface *>(
                 static_cast<MyQDownloadTablePlugin *>(_instance))));
    QVERIFY(!qobject_cast<QDesignerCustomWidgetCollectionInterface *>(_instance));

    QCOMPARE(iface->name(), QStringLiteral("MyQDownloadTable"));
    QCOMPARE(iface->group(), QStringLiteral("Velmora UI"));
    QCOMPARE(iface->includeFile(), QStringLiteral("MyQDownloadTable.h"));
    // isNull() is stricter than isEmpty(): the plugin must return a default-constructed QString,
    // and an empty literal such as "" would fail.
    QVERIFY(iface->toolTip().isNull());
    QVERIFY(iface->whatsThis().isNull());
    QVERIFY(iface->codeTemplate().isNull());
    QVERIFY(iface->icon().isNull());
    QVERIFY(!iface->isContainer());
}

void tst_MyQDownloadTablePlugin::domXml()
{
    auto *iface = qobject_cast<QDesignerCustomWidgetInterface *>(_instance);
    const QString xml = iface->domXml();
    QCOMPARE(xml, QString::fromLatin1(ExpectedDomXml));
    // The ten lines add up to 198 characters with their newlines: the first has 58, the last 10,
    // and the eight between them 130.
    QCOMPARE(xml.size(), 198);
    QCOMPARE(xml.count(QLatin1Char('\n')), 10);
    QVERIFY(xml.endsWith(QLatin1Char('\n')));

    // Parses the text as well, to show that the root element is a widget whose class is the one
    // name() reports; Designer relies on the two being equal.
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("widget"));
    QCOMPARE(reader.attributes().value(QStringLiteral("class")).toString(), iface->name());
}

void tst_MyQDownloadTablePlugin::initialize()
{
    auto *iface = qobject_cast<QDesignerCustomWidgetInterface *>(_instance);
    // False at first only because init() supplies a new object for each test.
    QVERIFY(!iface->isInitialized());
    iface->initialize(nullptr);
    QVERIFY(iface->isInitialized());
    // A second call must do no harm and leave the plugin initialized; a null form editor is
    // accepted both times.
    iface->initialize(nullptr);
    QVERIFY(iface->isInitialized());
}

void tst_MyQDownloadTablePlugin::createWidget_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("parent") << true;
    QTest::newRow("no parent") << false;
}

void tst_MyQDownloadTablePlugin::createWidget()
{
    QFETCH(bool, withParent);
    auto *iface = qobject_cast<QDesignerCustomWidgetInterface *>(_instance);
    // Declared before the scoped pointers, so it is destroyed after them. Each table then removes
    // itself from its parent when deleted, and the form does not delete it a second time.
    QWidget form;
    QWidget *parent = withParent ? &form : nullptr;

    // Two calls must give two separate widgets, each with exactly the parent passed in, including
    // none.
    QScopedPointer<QWidget> first(iface->createWidget(parent));
    QScopedPointer<QWidget> second(iface->createWidget(parent));
    QVERIFY(first && second);
    QVERIFY(first != second);
    QCOMPARE(first->parentWidget(), parent);
    QCOMPARE(second->parentWidget(), parent);

    auto *table = qobject_cast<MyQDownloadTable *>(first.data());
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Operation"));
    // Each table keeps its own rows.
    table->AddNewRow(QStringLiteral("a.iso"));
    // Still 0 after the first table got a row, so the tables share no row data.
    QCOMPARE(qobject_cast<MyQDownloadTable *>(second.data())->rowCount(), 0);
}

// Supplies main() with an application object, which the widgets made by the tests need.
QTEST_MAIN(tst_MyQDownloadTablePlugin)
#include "tst_myqdownloadtable_plugin.moc"
