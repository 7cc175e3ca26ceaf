// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

// Whether stdout holds the line "saved NAME, SIZE in TIME, NOTE" that the
// pattern gives, with * for what varies from run to run.
static bool hasSavedLine(const QByteArray &output, const QString &pattern)
{
    // escape() puts a backslash before the pattern's * as well, so the two characters \* are what
    // the next line looks for. "saved a.iso, *, md5 ok" ends up with .* where the star stood, and
    // the dot in a.iso still matches just a dot.
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QLatin1String("\\*"), QLatin1String(".*"));
    // MultilineOption lets ^ and $ match at each line of the output, so the pattern has to fill a
    // whole line: "sha256 ok" does not pass for "sha256 ok per SHA256SUMS". A dot does not match a
    // line break, so a * cannot reach into the next line.
    const QRegularExpression line(QLatin1Char('^') + expression + QLatin1Char('$'),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(output)).hasMatch();
}

// The program's checksums as a user gives them: --checksum before or after
// its URL, --checksum auto, and input files (-i) of "URL  sha256=HEX"
// lines, from a file or standard input. The exit status, the messages and
// the files on disk are the oracle.
class tst_ClientChecksum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and for each data row of
    // one. A row therefore starts with a server that has seen no request and with an empty output
    // path.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its rows by the _data suffix, so the two names must change
    // together.
    void checksums_data();
    void checksums();
    void badChecksumIsRefused_data();
    void badChecksumIsRefused();
    void inputFile_data();
    void inputFile();
    void inputFileBadLinesAreNamed();
    void helpDocumentsChecksums();

private:
    // standardInput is the path of a file to feed to the program, not the text itself: inputFile()
    // passes the path of its list.
    ClientRun run(const QStringList &arguments, const QString &standardInput = QString());
    // Just a path. init() creates home() but not this folder, so a test can take its absence as
    // proof that the program started nothing.
    QString out() const { return m_tmp->filePath(QStringLiteral("out")); }
    QString home() const { return m_tmp->filePath(QStringLiteral("home")); }
    // "%g" the good sha256 of the server's body, "%b" a wrong one, "%m" its
    // md5, "%U" the server's URL before a path: what the rows below write.
    QString expand(QString text) const;

    // Both are made anew by init(). The paths and expand() read through these pointers, so they
    // can be used only between init() and cleanup().
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
};

// A QVERIFY that fails in here makes Qt Test skip the test function for that row, so the tests use
// the folder and the server without checking them again.
void tst_ClientChecksum::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir().mkpath(home()));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
}

void tst_ClientChecksum::cleanup()
{
    // The server goes before the folder, the reverse of the order in which init() made them.
    m_server.reset();
    m_tmp.reset();
}

ClientRun tst_ClientChecksum::run(const QStringList &arguments, const QString &standardInput)
{
    // VELMORA_DOWNLOADER_PATH has to be a string literal set by the build, since QStringLiteral
    // takes nothing else. Each run gets home() of the current row, so one row's saved state does
    // not reach the next.
    return ClientRun(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, home(), QString(),
                     QProcessEnvironment(), standardInput);
}

QString tst_ClientChecksum::expand(QString text) const
{
    // A copy to be spoiled: writing to wrong detaches it, and the body that the server sends stays
    // as it is.
    const QByteArray body = m_server->body;
    QByteArray wrong = body;
    // Flipping the lowest bit of the first byte, such as 0x41 to 0x40, gives data of the same
    // length with another digest. So "%b" is a well-formed sha256 that fails on its value and not
    // on its form. The body must hold at least one byte.
    wrong[0] = char(wrong.at(0) ^ 1);
    // The replacements run one after another over the same text. Hex digests hold no percent sign,
    // so an inserted digest is not taken for a later mark, and the URL goes in last, after the
    // other marks are done.
    return text
        .replace(QStringLiteral("%g"),
                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()))
        .replace(QStringLiteral("%b"),
                 QString::fromLatin1(QCryptographicHash::hash(wrong, QCryptographicHash::Sha256).toHex()))
        .replace(QStringLiteral("%m"),
                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()))
        .replace(QStringLiteral("%U"), m_server->url(QString()).toString());
}

void tst_ClientChecksum::checksums_data()
{
    // Arguments, list and message are written with the marks of expand(). The digests and the
    // server's port are known only once init() has run, and checksums() fills them in.
    QTest::addColumn<QStringList>("arguments"); // expanded
    QTest::addColumn<QByteArray>("sha256sums"); // served as /file/SHA256SUMS unless empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("saved"); // files under their final names
    QTest::addColumn<QStringList>("parts"); // files left as .part
    // One line of stderr, expanded; or, for a saved file, the line on stdout
    // with * for its size and time.
    QTest::addColumn<QString>("message");

    // With a single URL on the line, a --checksum that comes after it still counts for it.
    // badChecksumIsRefused() has the case of two URLs, where that is an error.
    QTest::newRow("after its URL")
        << QStringList { QStringLiteral("%U/file/a.iso"), QStringLiteral("--checksum"),
                         QStringLiteral("sha256=%g") }
        << QByteArray() << 0 << QStringList { QStringLiteral("a.iso") } << QStringList()
        << QStringLiteral("saved a.iso, *, sha256 ok");
    // The --checksum=VALUE form: the value has an equals sign of its own, so the split must be at
    // the first one.
    QTest::newRow("before its URL, joined")
        << QStringList { QStringLiteral("--checksum=md5=%m"), QStringLiteral("%U/file/a.iso") }
        << QByteArray() << 0 << QStringList { QStringLiteral("a.iso") } << QStringList()
        << QStringLiteral("saved a.iso, *, md5 ok");
    // A wrong digest costs the file its final name but not its data: exit status 1, nothing saved,
    // and the bytes left in a.iso.part.
    QTest::newRow("mismatch")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("sha256=%b"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray() << 1 << QStringList() << QStringList { QStringLiteral("a.iso.part") }
        << QStringLiteral("velmora-downloader: a.iso: Failed: checksum mismatch: expected sha256 "
                          "%b, got %g");
    // Each --checksum is for the URL after it, not for the others.
    QTest::newRow("one each")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("sha256=%b"),
                         QStringLiteral("%U/file/b.iso"), QStringLiteral("%U/file/c.iso"),
                         QStringLiteral("--checksum"), QStringLiteral("SHA-256=%g"),
                         QStringLiteral("%U/file/d.iso") }
        << QByteArray() << 1 << QStringList { QStringLiteral("c.iso"), QStringLiteral("d.iso") }
        << QStringList { QStringLiteral("b.iso.part") }
        << QStringLiteral("saved d.iso, *, sha256 ok");
    // The list has the layout that sha256sum prints: digest, two spaces, name. The note on stdout
    // then names the list as the source of the digest.
    QTest::newRow("auto, listed")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray("%g  a.iso\n") << 0 << QStringList { QStringLiteral("a.iso") }
        << QStringList() << QStringLiteral("saved a.iso, *, sha256 ok per SHA256SUMS");
    // The empty list means that checksums() registers no document. That no list exists is no
    // failure: the file is saved and the status stays 0, unlike the rows below where a list exists
    // but does not help, which end in 4.
    QTest::newRow("auto, none published")
        << QStringList { QStringLiteral("%U/file/a.iso"), QStringLiteral("--checksum"),
                         QStringLiteral("auto") }
        << QByteArray() << 0 << QStringList { QStringLiteral("a.iso") } << QStringList()
        << QStringLiteral("saved a.iso, *, not checked: no SHA256SUMS or "
                          "SHA512SUMS in the folder");
    // A digest from a list is as binding as one from the command line: status 1 and a .part file.
    // The message adds where the expected digest came from.
    QTest::newRow("auto, listed wrong")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray("%b  a.iso\n") << 1 << QStringList()
        << QStringList { QStringLiteral("a.iso.part") }
        << QStringLiteral("velmora-downloader: a.iso: Failed: checksum mismatch: expected sha256 "
                          "%b (as SHA256SUMS lists it), got %g");
    // A list there but of no use for the file: a mirror must not switch the
    // check off by padding or garbling its list. The file is saved and said
    // to be unchecked, and the exit status says so.
    QTest::newRow("auto, list over its bound")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray("%g  a.iso\n") + QByteArray(2 * 1024 * 1024, '#') + '\n'
        << 4 << QStringList { QStringLiteral("a.iso") } << QStringList()
        << QStringLiteral("saved a.iso, *, not checked: SHA256SUMS is larger than 2 MiB");
    // The list is readable but speaks of b.iso only. Status 4 sets this apart from a checked file
    // (0) and from a mismatch (1).
    QTest::newRow("auto, name not listed")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray("%g  b.iso\n") << 4 << QStringList { QStringLiteral("a.iso") }
        << QStringList()
        << QStringLiteral("saved a.iso, *, not checked: SHA256SUMS does not list a.iso");
    // The second line uses " *", the mark for binary mode, in place of two spaces. It must be read
    // as the same name, and the repeated digest is no conflict.
    QTest::newRow("auto, listed twice, one digest")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray("%g  a.iso\n%g *a.iso\n") << 0 << QStringList { QStringLiteral("a.iso") }
        << QStringList() << QStringLiteral("saved a.iso, *, sha256 ok per SHA256SUMS");
    // Two digests: the file is not fetched, and gets no name.
    QTest::newRow("auto, listed twice, two digests")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto"),
                         QStringLiteral("%U/file/a.iso") }
        << QByteArray("%g  a.iso\n%b  a.iso\n") << 1 << QStringList() << QStringList()
        << QStringLiteral("velmora-downloader: a.iso: Failed: SHA256SUMS lists a.iso twice, "
                          "with two digests");
}

void tst_ClientChecksum::checksums()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, sha256sums);
    QFETCH(int, exitCode);
    QFETCH(QStringList, saved);
    QFETCH(QStringList, parts);
    QFETCH(QString, message);
    // The list must be in place before the program starts, as it is asked for during the run. Its
    // text goes through expand() too, so "%g  a.iso" is served with the real digest.
    if (!sha256sums.isEmpty())
        m_server->documents.insert("/file/SHA256SUMS", expand(QString::fromLatin1(sha256sums)).toLatin1());

    // --quit-when-done makes the program end by itself, so there is an exit status to compare. The
    // row's own arguments follow these, in the order given, since the place of --checksum matters.
    QStringList command = { QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                            out() };
    for (const QString &argument : arguments)
        command << expand(argument);
    const ClientRun client = run(command);
    QVERIFY(client.finished);
    // The row's message selects the stream by how it begins. For "saved ..." a * stands for any
    // text on stdout; any other message is searched for literally on stderr, up to and including
    // its line break.
    if (message.startsWith(QLatin1String("saved ")))
        QVERIFY2(hasSavedLine(client.output, expand(message)), client.output.constData());
    else
        QVERIFY2(client.errors.contains(expand(message) + QLatin1Char('\n')), qPrintable(client.errors));
    QCOMPARE(client.exitCode, exitCode);
    // The order counts in this comparison, so a row has to list its files in the order in which
    // finalFilesIn() gives them.
    QCOMPARE(finalFilesIn(out()), saved);
    // The files of a row differ in name only: the server's one body is the expected content of
    // each.
    for (const QString &name : saved)
        QVERIFY(fileContents(QDir(out()).filePath(name)) == m_server->body);
    // entryList() sorts by name and gives an empty list for a folder that does not exist, so a row
    // that leaves nothing behind passes here with an empty parts column.
    QStringList partFiles = QDir(out()).entryList({ QStringLiteral("*.part") }, QDir::Files);
    QCOMPARE(partFiles, parts);
    // What did not match is kept as it came.
    for (const QString &name : parts)
        QVERIFY(fileContents(QDir(out()).filePath(name)) == m_server->body);
}

void tst_ClientChecksum::badChecksumIsRefused_data()
{
    // These rows need no expand(): the arguments are wrong in form or in place, whatever the
    // server would send.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The refusal has to come before anything is fetched, so nothing needs to listen at this
    // address.
    const QString url = QStringLiteral("http://127.0.0.1:1/x.iso");
    // "00" would be too short for a digest as well. The message shows that the algorithm is looked
    // at first.
    QTest::newRow("unknown algorithm")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("sha3=00"), url }
        << QStringLiteral("velmora-downloader: --checksum sha3=00: unknown checksum algorithm "
                          "\"sha3\" (sha256, sha512, sha1, md5 are known)\n");
    // An md5 digest is 16 bytes, so 32 hex digits; "abc" has 3. The sum follows the only URL, so
    // its place is fine and just its length is refused.
    QTest::newRow("short digest")
        << QStringList { url, QStringLiteral("--checksum"), QStringLiteral("md5=abc") }
        << QStringLiteral("velmora-downloader: --checksum md5=abc: a md5 checksum has 32 hex "
                          "digits, this one has 3\n");
    // Both sums are well formed, and different so that the message can be seen to name them in the
    // order given.
    QTest::newRow("two before one URL")
        << QStringList { QStringLiteral("--checksum"), QStringLiteral("md5=%1").arg(QString(32, QLatin1Char('a'))),
                         QStringLiteral("--checksum"), QStringLiteral("md5=%1").arg(QString(32, QLatin1Char('b'))), url }
        << QStringLiteral("velmora-downloader: --checksum md5=%1 and --checksum md5=%2 both stand "
                          "before one URL\n")
               .arg(QString(32, QLatin1Char('a')), QString(32, QLatin1Char('b')));
    // With two URLs before it, a trailing sum could be meant for either one, so it is refused and
    // not given to the last.
    QTest::newRow("none after it, of two URLs")
        << QStringList { url, url + QLatin1Char('2'), QStringLiteral("--checksum"),
                         QStringLiteral("md5=%1").arg(QString(32, QLatin1Char('c'))) }
        << QStringLiteral("velmora-downloader: --checksum md5=%1 is followed by no URL; it checks "
                          "the URL after it (in an input file, write it after the URL on its "
                          "line)\n")
               .arg(QString(32, QLatin1Char('c')));
}

void tst_ClientChecksum::badChecksumIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ClientRun client = run(QStringList { QStringLiteral("--quit-when-done"),
                                               QStringLiteral("--output-dir"), out() }
                                 + arguments);
    QVERIFY(client.finished);
    // The whole of stderr is compared, so a second message or a warning fails the row too.
    QCOMPARE(client.errors, message);
    // Status 2 is for a command line that cannot be used, as against 1 for a download that failed.
    QCOMPARE(client.exitCode, 2);
    // Neither the output folder nor the state file may exist: the arguments are checked before the
    // program writes anything.
    QVERIFY(!QFileInfo::exists(out()));
    QVERIFY(!QFileInfo::exists(ClientRun::statePath(home())));
}

void tst_ClientChecksum::inputFile_data()
{
    QTest::addColumn<bool>("fromStandardInput");

    QTest::newRow("file") << false;
    QTest::newRow("standard input") << true;
}

void tst_ClientChecksum::inputFile()
{
    QFETCH(bool, fromStandardInput);
    const QString list = m_tmp->filePath(QStringLiteral("urls.txt"));
    // Each line has a form of its own: two spaces before the sum, an empty line, an indented
    // comment, tabs with a trailing blank and CRLF, a URL without a sum, and a last line without a
    // line break. The sum of that last line is wrong, so it must have been read to make the run
    // fail.
    QVERIFY(writeFile(list, expand(QStringLiteral("# the mirror's files\n"
                                                  "%U/file/one.iso  sha256=%g\n"
                                                  "\n"
                                                  "   # indented comment\n"
                                                  "\t%U/file/two.iso\tmd5=%m \r\n"
                                                  "%U/file/three.iso\n"
                                                  "%U/file/four.iso sha256=%b"))
                                .toUtf8()));
    // With a URL of the command line too, which comes first.
    const ClientRun client =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(),
              QStringLiteral("-i"), fromStandardInput ? QStringLiteral("-") : list,
              expand(QStringLiteral("%U/file/zero.iso")) },
            fromStandardInput ? list : QString());
    QVERIFY(client.finished);
    // One mismatch among five files is enough for status 1, though the other four are saved.
    QCOMPARE(client.exitCode, 1);
    QVERIFY2(hasSavedLine(client.output, QStringLiteral("saved one.iso, *, sha256 ok")),
             client.output.constData());
    QVERIFY2(hasSavedLine(client.output, QStringLiteral("saved two.iso, *, md5 ok")),
             client.output.constData());
    QVERIFY2(client.errors.contains(expand(QStringLiteral(
                 "velmora-downloader: four.iso: Failed: checksum mismatch: expected sha256 %b, "
                 "got %g\n"))),
             qPrintable(client.errors));
    // Sorted by name, so the order in which the parallel downloads end has no say: "three" comes
    // before "two".
    QStringList saved = finalFilesIn(out());
    saved.sort();
    QCOMPARE(saved, (QStringList { QStringLiteral("one.iso"), QStringLiteral("three.iso"),
                                   QStringLiteral("two.iso"), QStringLiteral("zero.iso") }));
    QVERIFY(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("four.iso.part"))));
    // Four URLs of the list and one of the command line, one request each. A second try for
    // four.iso after its mismatch would make it six.
    QCOMPARE(m_server->requests.size(), 5);
    // In order: the command line's URL, then the file's.
    QVERIFY(m_server->requests.constFirst().path.endsWith("/zero.iso"));
}

void tst_ClientChecksum::inputFileBadLinesAreNamed()
{
    const QString list = m_tmp->filePath(QStringLiteral("urls.txt"));
    QVERIFY(writeFile(list, expand(QStringLiteral("%U/file/one.iso\n"
                                                  "# fine so far\n"
                                                  "%U/file/two.iso sha265=%g\n"
                                                  "gopher://h/x\n"
                                                  "%U/file/three.iso md5=%g\n"))
                                .toUtf8()));
    const ClientRun client = run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                                   out(), QStringLiteral("--input-file"), list });
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 2);
    // The three errors come in one run, in the order of the lines. arg() replaces each %1, so one
    // call puts the list's path into all three.
    QCOMPARE(client.errors,
             QStringLiteral("velmora-downloader: %1:3: unknown checksum algorithm \"sha265\" "
                            "(sha256, sha512, sha1, md5 are known)\n"
                            "velmora-downloader: %1:4: cannot download \"gopher://h/x\": "
                            "unsupported scheme \"gopher\" (http, https and file are supported)\n"
                            "velmora-downloader: %1:5: a md5 checksum has 32 hex digits, this "
                            "one has 64\n")
                 .arg(list));
    // Nothing started, not even the good lines.
    QVERIFY(m_server->requests.isEmpty());
    QVERIFY(!QFileInfo::exists(out()));

    // A list that cannot be read is an error of the command line as well, not an empty list. The
    // path is that of the list above with ".gone" added, which nothing creates.
    const ClientRun missing =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("-i"), list + QStringLiteral(".gone") });
    QCOMPARE(missing.exitCode, 2);
    QCOMPARE(missing.errors, QStringLiteral("velmora-downloader: cannot read %1.gone: No such file "
                                            "or directory\n")
                                 .arg(list));
}

void tst_ClientChecksum::helpDocumentsChecksums()
{
    // Started directly and not through run(), as --help needs no output folder or server. It still
    // gets the environment made for home(), like the other runs.
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(home()));
    client.start(QStringLiteral(VELMORA_DOWNLOADER_PATH), { QStringLiteral("--help") });
    // Waits up to 30 seconds for the program to end. The output is read after that, so the help
    // text is complete when it is searched.
    QVERIFY(client.waitForFinished(30000));
    const QString help = QString::fromLocal8Bit(client.readAllStandardOutput());
    for (const char *text : { "--checksum <sum>", "-i, --input-file <file>", "sha256=",
                              "\"auto\"", "SHA256SUMS", "\"-\" reads standard input" })
        QVERIFY2(help.contains(QLatin1String(text)), text);
}

// Runs the tests under a QCoreApplication, so they need no display. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_ClientChecksum)
#include "tst_clientchecksum.moc"
