// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTablePlugin.h"

#include "MyQDownloadTable.h"

MyQDownloadTablePlugin::MyQDownloadTablePlugin(QObject *_parent)
    : QObject(_parent)
    , _initialized(false)
{
}

MyQDownloadTablePlugin::~MyQDownloadTablePlugin() = default;

QString MyQDownloadTablePlugin::name() const
{
    return QStringLiteral("MyQDownloadTable");
}

QString MyQDownloadTablePlugin::group() const
{
    return QStringLiteral("Velmora UI");
}

QString MyQDownloadTablePlugin::toolTip() const
{
    return QString();
}

QString MyQDownloadTablePlugin::whatsThis() const
{
    return QString();
}

// No directory: the library's include directory is the one holding the
// header, so generated form code can write #include "MyQDownloadTable.h".
QString MyQDownloadTablePlugin::includeFile() const
{
    return QStringLiteral("MyQDownloadTable.h");
}

QIcon MyQDownloadTablePlugin::icon() const
{
    return QIcon();
}

bool MyQDownloadTablePlugin::isContainer() const
{
    return false;
}

QWidget *MyQDownloadTablePlugin::createWidget(QWidget *_parent)
{
    return new MyQDownloadTable(_parent);
}

bool MyQDownloadTablePlugin::isInitialized() const
{
    return _initialized;
}

// There is nothing to set up; the form editor is neither used nor kept.
void MyQDownloadTablePlugin::initialize(QDesignerFormEditorInterface *_core)
{
    Q_UNUSED(_core);
    if (_initialized)
        return;
    _initialized = true;
}

// Designer names a newly placed table like its class, starting in lower case,
// and gives it room for a few rows instead of its bare size hint.
QString MyQDownloadTablePlugin::domXml() const
{
    return QStringLiteral("<widget class=\"MyQDownloadTable\" name=\"myQDownloadTable\">\n"
                          " <property name=\"geometry\">\n"
                          "  <rect>\n"
                          "   <x>0</x>\n"
                          "   <y>0</y>\n"
                          "   <width>100</width>\n"
                          "   <height>100</height>\n"
                          "  </rect>\n"
                          " </property>\n"
                          "</widget>\n");
}
