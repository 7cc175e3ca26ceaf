// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef MYQDOWNLOADTABLEPLUGIN_H
#define MYQDOWNLOADTABLEPLUGIN_H

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

/*
 * Describes MyQDownloadTable to Qt Designer and creates it on forms.
 *
 * The library itself is the plugin: Q_PLUGIN_METADATA makes moc emit the two
 * entry points that Qt's plugin loader looks for (qt_plugin_instance and the
 * metadata query), so no entry point is written by hand. The class is not
 * exported; the loader reaches it only through those entry points.
 */
class MyQDownloadTablePlugin
    : public QObject
    , public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QDesignerCustomWidgetInterface_iid)
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit MyQDownloadTablePlugin(QObject *_parent = nullptr);
    ~MyQDownloadTablePlugin() override;

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *_parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *_core) override;
    QString domXml() const override;

private:
    bool _initialized;
};

#endif // MYQDOWNLOADTABLEPLUGIN_H
