// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "clienttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ClientTranslations {

namespace {

const QString FileName = QStringLiteral("velmora-downloader");

QString qtTranslationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// English, the language the texts are written in, or no language at all.
bool isSourceLanguage(const QString &language)
{
    return language == QLatin1String("C") || language == QLatin1String("en")
        || language.startsWith(QLatin1String("en-")) || language.startsWith(QLatin1String("en_"));
}

// Loads a translator owned by the application and installs it; false,
// with nothing left behind, if it cannot.
template<typename Load> bool install(Load load)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (load(translator) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

void setUpApplication()
{
    install([](QTranslator *translator) {
        return translator->load(sourcePlurals, int(sourcePluralsSize));
    });
}

QString installForUser(const QString &folder)
{
    const QLocale locale;
    // Qt's own texts first: the client's translation, installed after it,
    // is asked first and so wins where both name a text.
    install([&locale](QTranslator *translator) {
        return translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                qtTranslationsPath());
    });

    const QStringList languages = locale.uiLanguages();
    for (QString language : languages) {
        if (isSourceLanguage(language))
            return QString();
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // "de_DE", then "de".
        QStringList names { language };
        const int cut = language.indexOf(QLatin1Char('_'));
        if (cut > 0)
            names << language.left(cut);
        for (const QString &name : names) {
            const QString path =
                QDir(folder).filePath(FileName + QLatin1Char('_') + name + QStringLiteral(".qm"));
            if (QFileInfo(path).isFile()
                && install([&path](QTranslator *translator) { return translator->load(path); }))
                return name;
        }
    }
    return QString();
}

} // namespace ClientTranslations
