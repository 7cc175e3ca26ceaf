// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CLIENTTRANSLATIONS_H
#define CLIENTTRANSLATIONS_H

#include <QString>

#include <cstddef>

/*
 * The client's texts are written in English. English's own plural forms
 * ("1 retry", "3 retries") come from a translation of their own,
 * translations/velmora-downloader_en.ts, which holds nothing but them (as
 * lupdate -pluralonly writes it). It is compiled into the engine and
 * installed at the start of every application that links it, tests
 * included, so that no program says "1 retries" for want of a file.
 */
namespace ClientTranslations {

// Installs the English plural forms. Done by itself when a QCoreApplication
// is created (see transfer.cpp).
void setUpApplication();

// Installs the client's translation for the user's language, the first of
// QLocale().uiLanguages() that the folder has a .qm for
// ("velmora-downloader_de.qm"), unless English comes first, and Qt's own
// (qtbase_*.qm from Qt's translations folder), which names Qt's buttons and
// the command line's "Usage:". Returns the client's language found ("de"),
// or an empty string for English or none found.
QString installForUser(const QString &folder);

// The English plural forms, as lrelease compiled them (a generated file).
extern const unsigned char sourcePlurals[];
extern const std::size_t sourcePluralsSize;

} // namespace ClientTranslations

#endif // CLIENTTRANSLATIONS_H
