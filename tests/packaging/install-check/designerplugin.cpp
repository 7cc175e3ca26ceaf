// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// A Windows application that links the installed VelmoraUI.dll and loads the
// same file as Designer does, through QPluginLoader, from the installed plugin
// folder given as the argument. The DLL it linked was found on PATH in that
// folder, so the loader must hand back the module already loaded: one plugin
// object behind both entry points and one module handle for both names.
#include "MyQDownloadTable.h"

#include <QApplication>
#include <QDir>
#include <QPluginLoader>

#include <qt_windows.h>

#include <cstdio>

extern "C" QObject *qt_plugin_instance();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: designerplugin <plugin folder>\n");
        return 2;
    }
    const QString file = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(
        QStringLiteral(VELMORAUI_DLL_NAME));
    QPluginLoader loader(file);
    QObject *plugin = loader.instance();
    if (!plugin) {
        std::printf("designerplugin: FAILED: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    const QString native = QDir::toNativeSeparators(file);
    const HMODULE byPath = GetModuleHandleW(reinterpret_cast<const wchar_t *>(native.utf16()));
    const HMODULE byName = GetModuleHandleW(L"" VELMORAUI_DLL_NAME);
    const bool ok = plugin == qt_plugin_instance() && byPath && byPath == byName
        && plugin->metaObject()->className() == QByteArray("MyQDownloadTablePlugin");
    std::printf("designerplugin: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
