// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "filenames.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

// Checks the helpers that turn untrusted text, such as a header or a URL, into a file name, and
// the one that picks a free name in a directory. The table-driven slots read the rows of the slot
// with the same name and a _data suffix, which Qt Test runs first. Extraction and cleaning are
// tested as separate stages: the extractors may return an empty string or characters that
// sanitize() replaces, and sanitize() supplies the fallback name. The slots share no state, and
// those that touch the disk use their own temporary directory.
class tst_FileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitize_data();
    void sanitize();
    void sanitizeKeepsLongNamesWithinLimits();
    void fromContentDisposition_data();
    void fromContentDisposition();
    void fromUrl();
    void uniqueNeverReusesATakenName();
};

// Each expected value is also fed back through sanitize() by the test, so a new row must expect a
// name that sanitize() leaves unchanged and that fits in 200 UTF-8 bytes.
void tst_FileNames::sanitize_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("relative escape")
        << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
    // Backslashes separate path components on every platform, not just on Windows, so only the
    // last component is left.
    QTest::newRow("windows path") << QStringLiteral("C:\\Windows\\evil.exe")
                                  << QStringLiteral("evil.exe");
    // Nothing follows the last separator, so the name is empty and the fallback "download" is
    // used, rather than the directory's name.
    QTest::newRow("trailing separator") << QStringLiteral("dir/") << QStringLiteral("download");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("download");
    QTest::newRow("dots inside") << QStringLiteral("a..b...c") << QStringLiteral("a.b.c");
    QTest::newRow("hidden") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
    // Each control character becomes one underscore. The "[1m" of the escape sequence is printable
    // and stays.
    QTest::newRow("control characters")
        << QStringLiteral("bad\x01name\x1b[1m\x7f.txt") << QStringLiteral("bad_name_[1m_.txt");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a_b");
    QTest::newRow("C1 control") << QString(QStringLiteral("x") + QChar(0x9b) + QStringLiteral("y"))
                                << QStringLiteral("x_y");
    QTest::newRow("reserved") << QStringLiteral("a<b>c:d\"e|f?g*h")
                              << QStringLiteral("a_b_c_d_e_f_g_h");
    QTest::newRow("spaces and dots around")
        << QStringLiteral("  . name . ") << QStringLiteral("name");
    QTest::newRow("empty") << QString() << QStringLiteral("download");
    QTest::newRow("unicode") << QStringLiteral("r\u00e9sum\u00e9 \u6587\u4ef6.txt")
                             << QStringLiteral("r\u00e9sum\u00e9 \u6587\u4ef6.txt");
    // "invoice<RLO>fdp.exe" shows as "invoiceexe.pdf".
    QTest::newRow("right-to-left override")
        << QStringLiteral("invoice\u202efdp.exe") << QStringLiteral("invoice_fdp.exe");
    QTest::newRow("bidi isolates and marks")
        << QStringLiteral("a\u2066b\u2069c\u200fd\u061ce.txt") << QStringLiteral("a_b_c_d_e.txt");
    QTest::newRow("zero-width characters")
        << QStringLiteral("pay\u200bpal\ufeff.html") << QStringLiteral("pay_pal_.html");
    // Look-alikes are replaced, not treated as separators: splitting at them would leave just "z"
    // here.
    QTest::newRow("slash look-alikes") << QStringLiteral("etc\u2215passwd\u2044x\uff0fy\u29f8z")
                                       << QStringLiteral("etc_passwd_x_y_z");
    QTest::newRow("backslash look-alikes")
        << QStringLiteral("a\u2216b\uff3cc\ufe68d") << QStringLiteral("a_b_c_d");
    // Found by fuzz_user_url: single characters with a slash inside.
    QTest::newRow("made with a slash")
        << QStringLiteral("x\u2100y\u2105z\u2106.txt") << QStringLiteral("x_y_z_.txt");
    QTest::newRow("reserved device") << QStringLiteral("CON") << QStringLiteral("_CON");
    // The part before the first dot decides, whatever its case: "nul" matches although ".tar.gz"
    // follows. The underscore goes in front and the rest keeps its spelling.
    QTest::newRow("reserved device with extension")
        << QStringLiteral("nul.tar.gz") << QStringLiteral("_nul.tar.gz");
    QTest::newRow("reserved port") << QStringLiteral("Com1.txt") << QStringLiteral("_Com1.txt");
    QTest::newRow("reserved port with superscript")
        << QStringLiteral("LPT\u00b9.log") << QStringLiteral("_LPT\u00b9.log");
    // The space before the dot does not hide the device name, so "aux " is still matched as "aux".
    QTest::newRow("reserved before a space")
        << QStringLiteral("aux .txt") << QStringLiteral("_aux .txt");
    QTest::newRow("only starts like one")
        << QStringLiteral("console.txt") << QStringLiteral("console.txt");
    QTest::newRow("port without a digit")
        << QStringLiteral("COMX.txt") << QStringLiteral("COMX.txt");
    // Found by fuzz_file_name: cutting a long name to length must not leave
    // what the rules above remove, nor grow past the limit again.
    QTest::newRow("cut before a space")
        << QString(QString(199, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbbb"))
        << QString(199, QLatin1Char('a'));
    // The input is 210 bytes. Keeping ".txt" leaves 196 for the stem, which is 195 letters and a
    // dot; joined to the extension that would give "..", so the dot goes and 199 bytes remain.
    QTest::newRow("cut after a dot")
        << QString(QString(195, QLatin1Char('a')) + QStringLiteral(".bbbbbbbbbb.txt"))
        << QString(QString(195, QLatin1Char('a')) + QStringLiteral(".txt"));
    // Dots and spaces alternate at the end, so stripping one kind and then the other once would
    // not be enough.
    QTest::newRow("white space behind trailing dots")
        << QStringLiteral("x  . .") << QStringLiteral("x");
    // The input is exactly 200 bytes. The added underscore would make 201, so one letter of the
    // stem is given up: 5 + 191 + 4 = 200.
    QTest::newRow("reserved at the limit")
        << QString(QStringLiteral("CON.") + QString(192, QLatin1Char('a')) + QStringLiteral(".txt"))
        << QString(QStringLiteral("_CON.") + QString(191, QLatin1Char('a')) + QStringLiteral(".txt"));
}

void tst_FileNames::sanitize()
{
    QFETCH(QString, candidate);
    QFETCH(QString, expected);
    QCOMPARE(FileNames::sanitize(candidate), expected);
    // A safe name stays as it is, within the limit.
    QCOMPARE(FileNames::sanitize(expected), expected);
    // The limit counts UTF-8 bytes, not characters, as many file systems do.
    QVERIFY(expected.toUtf8().size() <= 200);
}

// Each U+00E9 takes two bytes in UTF-8, so the input is 607 bytes but only 307 characters. With 7
// bytes for ".tar.gz", at most 96 of the 300 letters fit, and both parts of the double extension
// must survive the cut.
void tst_FileNames::sanitizeKeepsLongNamesWithinLimits()
{
    const QString name =
        FileNames::sanitize(QString(300, QChar(0x00e9)) + QStringLiteral(".tar.gz"));
    QVERIFY(name.toUtf8().size() <= 200);
    QVERIFY(name.endsWith(QLatin1String(".tar.gz")));

    // The result must be creatable, with room for a numbered suffix and ".part".
    QTemporaryDir dir;
    // The suffix adds 10 bytes, so the longest name becomes 210, below the 255-byte limit common
    // to file systems.
    QFile file(dir.filePath(name + QStringLiteral(" (99).part")));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

void tst_FileNames::fromContentDisposition_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("expected");

    QTest::newRow("quoted") << QByteArray("attachment; filename=\"a b.txt\"")
                            << QStringLiteral("a b.txt");
    QTest::newRow("token") << QByteArray("attachment; filename=plain.bin")
                           << QStringLiteral("plain.bin");
    // The header itself holds \" twice; the parser drops the backslashes but keeps the quotes,
    // which are left for sanitize() to replace.
    QTest::newRow("escaped quote") << QByteArray("attachment; filename=\"say \\\"hi\\\".txt\"")
                                   << QStringLiteral("say \"hi\".txt");
    QTest::newRow("semicolon inside quotes")
        << QByteArray("attachment; filename=\"a;b.txt\"; size=3") << QStringLiteral("a;b.txt");
    // The extended parameter wins although it comes second. Its percent-encoded bytes E2 82 AC are
    // decoded together as UTF-8 into one euro sign.
    QTest::newRow("extended wins") << QByteArray("attachment; filename=\"fallback.txt\"; "
                                                 "filename*=UTF-8''%E2%82%AC%20rates.txt")
                                   << QStringLiteral("\u20ac rates.txt");
    QTest::newRow("case of names")
        << QByteArray("Attachment; FileName=\"x.txt\"") << QStringLiteral("x.txt");
    // No file name gives an empty string, not "download", so a caller can tell that the header
    // named nothing.
    QTest::newRow("none") << QByteArray("inline") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_FileNames::fromContentDisposition()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, expected);
    QCOMPARE(FileNames::fromContentDisposition(header), expected);
}

void tst_FileNames::fromUrl()
{
    // The query and fragment are dropped, and the last path segment is percent-decoded.
    QCOMPARE(FileNames::fromUrl(QUrl(QStringLiteral("http://h/a/b/file%20name.iso?x=1#f"))),
             QStringLiteral("file name.iso"));
    QCOMPARE(FileNames::fromUrl(QUrl(QStringLiteral("http://h/"))), QString());
    // An encoded separator must not survive as one.
    QCOMPARE(FileNames::sanitize(FileNames::fromUrl(QUrl(QStringLiteral("http://h/..%2F..%2Fx")))),
             QStringLiteral("x"));
}

void tst_FileNames::uniqueNeverReusesATakenName()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    QCOMPARE(FileNames::unique(dir, QStringLiteral("a.tar.gz")), QStringLiteral("a.tar.gz"));

    // Of the third name only the ".part" exists, which is what makes the two lookups below differ.
    for (const char *taken : { "a.tar.gz", "a (1).tar.gz", "a (2).tar.gz.part" }) {
        QFile file(dir.filePath(QString::fromLatin1(taken)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                        dir.filePath(QStringLiteral("b.txt"))));

    // With the suffix, a candidate is free only if its ".part" is free too: the plain name, (1)
    // and (2) all fail, so (3) is next. The number goes before the whole ".tar.gz".
    QCOMPARE(FileNames::unique(dir, QStringLiteral("a.tar.gz"), QStringLiteral(".part")),
             QStringLiteral("a (3).tar.gz"));
    QCOMPARE(FileNames::unique(dir, QStringLiteral("a.tar.gz")), QStringLiteral("a (2).tar.gz"));
    // A dangling link is taken too: writing through it would create its target.
    QCOMPARE(FileNames::unique(dir, QStringLiteral("b.txt")), QStringLiteral("b (1).txt"));
    // So is a dangling link where the .part would go.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                        dir.filePath(QStringLiteral("c.txt.part"))));
    // "c.txt" itself is free here; the link at "c.txt.part" alone rules it out.
    QCOMPARE(FileNames::unique(dir, QStringLiteral("c.txt"), QStringLiteral(".part")),
             QStringLiteral("c (1).txt"));
}

QTEST_MAIN(tst_FileNames)
#include "tst_filenames.moc"
