// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// FileNames::fromContentDisposition(), fed a server's header value.
// Rules: whatever it yields, sanitised, is a safe name; a header without a
// filename parameter yields nothing; and a name the input stands for, sent
// in either form a server may use (a quoted filename= with its quotes and
// backslashes escaped, or an RFC 8187 filename*=), comes back exactly.

#include "filenames.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray header = FuzzCheck::bytes(data, size);
    const QString name = FileNames::fromContentDisposition(header);
    if (!header.toLower().contains("filename"))
        FUZZ_CHECK(name.isEmpty(),
                   "no filename parameter in " + FuzzCheck::quoted(header) + ", yet the name "
                       + FuzzCheck::quoted(name));
    FUZZ_CHECK_SAFE_NAME(FileNames::sanitize(name), name);

    // The input as a name, in the two forms.
    const QString wanted = QString::fromUtf8(header);
    QByteArray escaped = wanted.toUtf8();
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray quotedForm = "attachment; filename=\"" + escaped + "\"";
    const QString fromQuoted = FileNames::fromContentDisposition(quotedForm);
    FUZZ_CHECK(fromQuoted == wanted,
               FuzzCheck::quoted(quotedForm) + " gave " + FuzzCheck::quoted(fromQuoted));
    if (!wanted.isEmpty()) {
        const QByteArray extendedForm = "attachment; filename=\"fallback.bin\"; filename*=UTF-8''"
            + wanted.toUtf8().toPercentEncoding();
        const QString fromExtended = FileNames::fromContentDisposition(extendedForm);
        FUZZ_CHECK(fromExtended == wanted,
                   FuzzCheck::quoted(extendedForm) + " gave " + FuzzCheck::quoted(fromExtended));
    }
    return 0;
}
