// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "checksum.h"
#include "publishedchecksums.h"

#include <QtTest>

// Checks checksum texts, URL lines, file hashing, hashing in pieces and published digest lists
// against the known digests of "abc" and against QCryptographicHash. Qt Test runs a slot once per
// row of the slot with the same name plus _data, and QFETCH reads the row's values by column name,
// so the names and types in each pair have to match. An enum used as a column type has to be known
// to the meta-type system, which is what this macro does. The error texts are compared word for
// word, so a changed message in the tested code needs its row changed too.
Q_DECLARE_METATYPE(Checksum::Algorithm)

// What users write for a checksum, and the lines that carry one, without a
// network.
class tst_Checksum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void constructedFromBytes();
    void line_data();
    void line();
    void skipped_data();
    void skipped();
    void hashFile_data();
    void hashFile();
    void hashFileErrors();
    void digester_data();
    void digester();
    void publishedList_data();
    void publishedList();
    void folderOfAFile_data();
    void folderOfAFile();
};

// The digests of "abc" as the standards give them.
static const char abcMd5[] = "900150983cd24fb0d6963f7d28e17f72";
static const char abcSha1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
static const char abcSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// The compiler joins the two literals into one string of 128 digits, the 64 bytes of a SHA-512
// digest.
static const char abcSha512[] = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";

// The hex column holds the lower-case form that hex() has to return, whatever the case or spacing
// in the text column.
void tst_Checksum::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Checksum::Algorithm>("algorithm");
    QTest::addColumn<QString>("hex");

    QTest::newRow("sha256") << QStringLiteral("sha256=%1").arg(QLatin1String(abcSha256))
                            << Checksum::Algorithm::Sha256 << QString::fromLatin1(abcSha256);
    QTest::newRow("sha512") << QStringLiteral("sha512=%1").arg(QLatin1String(abcSha512))
                            << Checksum::Algorithm::Sha512 << QString::fromLatin1(abcSha512);
    QTest::newRow("sha1") << QStringLiteral("sha1=%1").arg(QLatin1String(abcSha1))
                          << Checksum::Algorithm::Sha1 << QString::fromLatin1(abcSha1);
    QTest::newRow("md5") << QStringLiteral("md5=%1").arg(QLatin1String(abcMd5))
                         << Checksum::Algorithm::Md5 << QString::fromLatin1(abcMd5);
    // As aria2 writes it, in upper case, with the digest in upper case.
    QTest::newRow("SHA-256, upper-case digest")
        << QStringLiteral("SHA-256=%1").arg(QString::fromLatin1(abcSha256).toUpper())
        << Checksum::Algorithm::Sha256 << QString::fromLatin1(abcSha256);
    // White space is accepted before the name, on both sides of "=" and after the digest; inside
    // the digest it is an error, as the last row of refused_data() shows.
    QTest::newRow("white space around")
        << QStringLiteral("  md5 = %1 \n").arg(QLatin1String(abcMd5)) << Checksum::Algorithm::Md5
        << QString::fromLatin1(abcMd5);
}

void tst_Checksum::parse()
{
    QFETCH(QString, text);
    QFETCH(Checksum::Algorithm, algorithm);
    QFETCH(QString, hex);

    // A marker instead of an empty string: it also catches a parse() that clears the reason on
    // success, which an empty start could not tell from leaving it alone.
    QString error = QStringLiteral("untouched");
    const Checksum checksum = Checksum::parse(text, &error);
    QVERIFY2(!checksum.isNull(), qPrintable(error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(checksum.algorithm(), algorithm);
    QCOMPARE(checksum.hex(), hex);
    QCOMPARE(checksum.digest(), QByteArray::fromHex(hex.toLatin1()));
    // digestLength() counts bytes, not digits: the 64 digits of a sha256 text have to give 32
    // here.
    QCOMPARE(checksum.digest().size(), Checksum::digestLength(algorithm));
    // toString() is what parse() takes, and what the state file keeps.
    QCOMPARE(checksum.toString(), Checksum::algorithmName(algorithm) + QLatin1Char('=') + hex);
    // The text may change on the way, but not the value: "SHA-256=BA78…" comes back from
    // toString() as "sha256=ba78…" and still has to compare equal.
    QCOMPARE(Checksum::parse(checksum.toString()), checksum);
}

// Apart from the mistake under test a row is kept as valid as possible, so that the expected
// reason can come from that mistake alone. Where a text breaks two rules, the row also fixes which
// one is reported.
void tst_Checksum::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString sha = QString::fromLatin1(abcSha256);
    QTest::newRow("empty") << QString()
                           << QStringLiteral("a checksum reads ALGORITHM=HEX, such as sha256=3a7b…, "
                                             "not \"\"");
    QTest::newRow("digest alone")
        << sha
        << QStringLiteral("a checksum reads ALGORITHM=HEX, such as sha256=3a7b…, not \"%1\"").arg(sha);
    QTest::newRow("unknown algorithm")
        << QStringLiteral("sha3=%1").arg(sha)
        << QStringLiteral("unknown checksum algorithm \"sha3\" (sha256, sha512, sha1, md5 are known)");
    // The "=" is there, so this counts as an unknown algorithm with an empty name and not as a
    // text of the wrong form, unlike the two rows at the top.
    QTest::newRow("no algorithm")
        << QStringLiteral("=%1").arg(sha)
        << QStringLiteral("unknown checksum algorithm \"\" (sha256, sha512, sha1, md5 are known)");
    QTest::newRow("a digit short")
        << QStringLiteral("sha256=%1").arg(sha.chopped(1))
        << QStringLiteral("a sha256 checksum has 64 hex digits, this one has 63");
    // The 40 digits are all valid hex, so only the length tells that the digest belongs to another
    // algorithm.
    QTest::newRow("a sha1 digest named sha256")
        << QStringLiteral("sha256=%1").arg(QLatin1String(abcSha1))
        << QStringLiteral("a sha256 checksum has 64 hex digits, this one has 40");
    QTest::newRow("md5 a digit long")
        << QStringLiteral("md5=%1").arg(QLatin1String(abcMd5)) + QLatin1Char('0')
        << QStringLiteral("a md5 checksum has 32 hex digits, this one has 33");
    // left(10) keeps the digits at index 0 to 9, "g" takes index 10 and mid(11) goes on after it.
    // The length stays 64, so only the character is wrong, and the message counts from 1: position
    // 11.
    QTest::newRow("not hex")
        << QStringLiteral("sha256=%1").arg(sha.left(10) + QLatin1Char('g') + sha.mid(11))
        << QStringLiteral("the sha256 checksum has \"g\" at position 11, not a hex digit");
    QTest::newRow("empty digest") << QStringLiteral("sha512=")
                                  << QStringLiteral("the sha512 checksum is empty");
    // This digest breaks two rules: 32 + 1 + 32 characters make 65, and one of them is a space.
    // The bad character has to be reported, not the length, so the characters must be checked
    // first. The space is at index 32, hence position 33.
    QTest::newRow("space inside the digest")
        << QStringLiteral("sha256=%1 %2").arg(sha.left(32), sha.mid(32))
        << QStringLiteral("the sha256 checksum has \" \" at position 33, not a hex digit");
}

void tst_Checksum::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    QString reason;
    const Checksum checksum = Checksum::parse(text, &reason);
    QVERIFY(checksum.isNull());
    QCOMPARE(checksum.algorithm(), Checksum::Algorithm::None);
    QCOMPARE(checksum.toString(), QString());
    QCOMPARE(reason, error);
}

void tst_Checksum::constructedFromBytes()
{
    // 20 bytes: the right length for Sha1 and too short for Sha256, which takes 32.
    const QByteArray digest = QByteArray::fromHex(abcSha1);
    QCOMPARE(Checksum(Checksum::Algorithm::Sha1, digest).hex(), QString::fromLatin1(abcSha1));
    // Bytes of another algorithm's length expect nothing rather than
    // something that can never match.
    QVERIFY(Checksum(Checksum::Algorithm::Sha256, digest).isNull());
    QVERIFY(Checksum(Checksum::Algorithm::None, digest).isNull());
    QVERIFY(Checksum(Checksum::Algorithm::Sha1, digest) != Checksum());
}

// The checksum column is in the form of toString(), empty where the line carries none. In refused
// rows url and checksum are only fillers, because line() returns before it compares them.
void tst_Checksum::line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<QString>("error");

    const QString sha = QStringLiteral("sha256=%1").arg(QLatin1String(abcSha256));
    const QString url = QStringLiteral("https://deb.example.org/debian/x.iso");
    QTest::newRow("URL alone") << url << true << url << QString() << QString();
    QTest::newRow("URL, two spaces, checksum")
        << url + QStringLiteral("  ") + sha << true << url << sha << QString();
    // The "\r" stands for what is left of a CRLF line once it has been split at "\n"; it must not
    // end up in the digest.
    QTest::newRow("tab and trailing space")
        << QStringLiteral("\t%1\t%2 \r").arg(url, sha) << true << url << sha << QString();
    QTest::newRow("md5") << url + QStringLiteral(" md5=") + QLatin1String(abcMd5) << true << url
                         << QStringLiteral("md5=%1").arg(QLatin1String(abcMd5)) << QString();
    // A query's "=" belongs to the URL, and so does a host without a scheme.
    QTest::newRow("query") << QStringLiteral("http://h/get?file=a.iso&sum=1") << true
                           << QStringLiteral("http://h/get?file=a.iso&sum=1") << QString()
                           << QString();
    QTest::newRow("query and checksum")
        << QStringLiteral("http://h/get?file=a.iso ") + sha << true
        << QStringLiteral("http://h/get?file=a.iso") << sha << QString();
    QTest::newRow("host=name as a single word")
        << QStringLiteral("host=name") << true << QStringLiteral("host=name") << QString()
        << QString();
    // A URL with a space in it is the URL's to judge.
    QTest::newRow("space in the URL")
        << QStringLiteral("http://h/a b.iso") << true << QStringLiteral("http://h/a b.iso")
        << QString() << QString();
    // After a URL, a word with "=" is taken as a checksum even if its algorithm is unknown.
    // Joining it to the URL, as happens with "a b.iso" above, would drop the check the user asked
    // for without a word.
    QTest::newRow("mistyped algorithm")
        << url + QStringLiteral(" sha265=") + QLatin1String(abcSha256) << false << QString()
        << QString()
        << QStringLiteral("unknown checksum algorithm \"sha265\" (sha256, sha512, sha1, md5 are known)");
    QTest::newRow("short digest") << url + QStringLiteral(" sha1=abc") << false << QString()
                                  << QString()
                                  << QStringLiteral("a sha1 checksum has 40 hex digits, this one has 3");
    QTest::newRow("two checksums")
        << url + QLatin1Char(' ') + sha + QLatin1Char(' ') + sha << false << QString() << QString()
        << QStringLiteral("more than one checksum for one URL");
    // A known algorithm makes a single word a checksum, whereas "host=name" above passes as a URL.
    QTest::newRow("checksum alone") << sha << false << QString() << QString()
                                    << QStringLiteral("a checksum without a URL");
    // Both words are checksums, and the missing URL is the reason to give, not that there is more
    // than one.
    QTest::newRow("checksum after checksum alone")
        << QStringLiteral("md5=%1 %2").arg(QLatin1String(abcMd5), sha) << false << QString()
        << QString() << QStringLiteral("a checksum without a URL");
    QTest::newRow("blank") << QStringLiteral("  ") << false << QString() << QString()
                           << QStringLiteral("no URL");
}

void tst_Checksum::line()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, url);
    QFETCH(QString, checksum);
    QFETCH(QString, error);

    UrlLine parsed;
    // Set beforehand to show that a refused line leaves the caller's object as it was.
    parsed.url = QStringLiteral("untouched");
    QString reason;
    QCOMPARE(UrlLine::parse(line, &parsed, &reason), accepted);
    // Accepted rows expect an empty text, so this also checks that success writes no reason.
    QCOMPARE(reason, error);
    if (!accepted) {
        QCOMPARE(parsed.url, QStringLiteral("untouched"));
        return;
    }
    QCOMPARE(parsed.url, url);
    // A null checksum gives an empty toString(), which matches the empty column of a line without
    // one.
    QCOMPARE(parsed.checksum.toString(), checksum);
}

void tst_Checksum::skipped_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("skipped");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blank") << QStringLiteral(" \t\r") << true;
    QTest::newRow("comment") << QStringLiteral("# mirrors") << true;
    QTest::newRow("indented comment") << QStringLiteral("   #http://h/x") << true;
    // "#" starts a comment only as the first character that is not white space; later in the line
    // it belongs to the URL.
    QTest::newRow("URL with a fragment") << QStringLiteral("http://h/x#part") << false;
    QTest::newRow("URL") << QStringLiteral("http://h/x") << false;
}

void tst_Checksum::skipped()
{
    QFETCH(QString, line);
    QFETCH(bool, skipped);
    QCOMPARE(UrlLine::isSkipped(line), skipped);
}

void tst_Checksum::hashFile_data()
{
    QTest::addColumn<Checksum::Algorithm>("algorithm");
    QTest::addColumn<qint64>("length");

    for (Checksum::Algorithm algorithm : { Checksum::Algorithm::Md5, Checksum::Algorithm::Sha1,
                                           Checksum::Algorithm::Sha256, Checksum::Algorithm::Sha512 }) {
        const QByteArray name = Checksum::algorithmName(algorithm).toLatin1();
        // A negative length asks for the whole file.
        QTest::newRow(name + " whole") << algorithm << qint64(-1);
        QTest::newRow(name + " first bytes") << algorithm << qint64(1000);
        // 1048576 + 17 = 1048593 bytes, an odd number, so a reader that works in blocks of an even
        // size has to cut its last one short.
        QTest::newRow(name + " across blocks") << algorithm << qint64((1 << 20) + 17);
        // Zero has to mean no bytes at all, which gives the digest of empty input, and must not be
        // mixed up with the -1 for the whole file.
        QTest::newRow(name + " none") << algorithm << qint64(0);
    }
}

void tst_Checksum::hashFile()
{
    QFETCH(Checksum::Algorithm, algorithm);
    QFETCH(qint64, length);

    QByteArray data;
    data.reserve(3 << 20);
    // Rising numbers keep the content from repeating, so a block that is skipped, read twice or
    // out of order changes the digest. The product has to be 64 bits wide: from i = 271182 on, i *
    // 7919 no longer fits a 32-bit int, and the loop runs past that.
    for (int i = 0; data.size() < (3 << 20) - 5; ++i)
        data += QByteArray::number(qint64(i) * 7919) + ' ';
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("data")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
    // Closing writes out what QFile still buffers; hashFile() opens the file by name and could
    // otherwise find it shorter than data.
    file.close();

    QString error;
    const QByteArray digest = Checksum::hashFile(file.fileName(), algorithm, length, &error);
    QCOMPARE(error, QString());
    QCOMPARE(digest, QCryptographicHash::hash(length < 0 ? data : data.left(int(length)),
                                              Checksum::hashAlgorithm(algorithm)));
    QCOMPARE(digest.size(), Checksum::digestLength(algorithm));
}

void tst_Checksum::hashFileErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    // An empty digest is the sign of failure. The reason only has to be there; its wording is not
    // compared.
    QVERIFY(Checksum::hashFile(dir.filePath(QStringLiteral("missing")), Checksum::Algorithm::Sha256,
                               -1, &error)
                .isEmpty());
    QVERIFY(!error.isEmpty());

    QFile file(dir.filePath(QStringLiteral("short")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    error.clear();
    // A file shorter than the length asked for is an error, not a digest of what is there: 3 bytes
    // exist, 5 were wanted.
    QVERIFY(Checksum::hashFile(file.fileName(), Checksum::Algorithm::Sha256, 5, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("the file ends at byte 3 of 5"));
    // A length equal to the file's size is still in range, and the error argument may be left out.
    QCOMPARE(Checksum::hashFile(file.fileName(), Checksum::Algorithm::Sha256, 3).toHex(),
             QByteArray(abcSha256));
}

void tst_Checksum::digester_data()
{
    QTest::addColumn<Checksum::Algorithm>("algorithm");
    for (Checksum::Algorithm algorithm : { Checksum::Algorithm::Md5, Checksum::Algorithm::Sha1,
                                           Checksum::Algorithm::Sha256, Checksum::Algorithm::Sha512 })
        QTest::newRow(Checksum::algorithmName(algorithm).toLatin1()) << algorithm;
}

void tst_Checksum::digester()
{
    QFETCH(Checksum::Algorithm, algorithm);
    QByteArray data;
    for (int i = 0; data.size() < 300000; ++i)
        data += QByteArray::number(i) + ',';
    // Whichever computes it, libcrypto or Qt, it agrees with Qt's, in
    // pieces of any size, and a result() midway changes nothing after.
    Digester digester(algorithm);
    QCOMPARE(digester.algorithm(), algorithm);
    // Before the first addData() the result is the digest of empty input.
    QCOMPARE(digester.result(), QCryptographicHash::hash(QByteArray(),
                                                        Checksum::hashAlgorithm(algorithm)));
    int at = 0;
    // The sizes fall on and around the 64-byte block of MD5, SHA-1 and SHA-256 and the 128-byte
    // block of SHA-512. The running totals are 1, 64, 128, 193, 4289 and 104289, so blocks are
    // left partly filled, filled exactly and overrun. The total stays below the 300000 bytes of
    // data, and the rest follows after the loop.
    for (int piece : { 1, 63, 64, 65, 4096, 100000 }) {
        digester.addData(data.constData() + at, piece);
        at += piece;
        QCOMPARE(digester.result(),
                 QCryptographicHash::hash(data.left(at), Checksum::hashAlgorithm(algorithm)));
    }
    digester.addData(data.constData() + at, data.size() - at);
    QCOMPARE(digester.result(), QCryptographicHash::hash(data, Checksum::hashAlgorithm(algorithm)));
    QCOMPARE(digester.result().size(), Checksum::digestLength(algorithm));
    // Both ways of computing pass the same checks, so the log is the only place that tells which
    // one ran.
    qInfo("computed by %s", Digester::usesLibcrypto() ? "libcrypto" : "QCryptographicHash");
}

// The macro has to stand at global scope and before the first addColumn<Outcome>(). The local
// alias Outcome names this same type, so it needs no declaration of its own.
Q_DECLARE_METATYPE(PublishedChecksums::Lookup::Outcome)

void tst_Checksum::publishedList_data()
{
    using Outcome = PublishedChecksums::Lookup::Outcome;
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("checksum"); // or the reason

    const QByteArray sha = abcSha256;
    const QString listed = QStringLiteral("sha256=%1").arg(QLatin1String(abcSha256));
    const QString sums = QStringLiteral("SHA256SUMS");
    const QString iso = QStringLiteral("debian.iso");
    // The other file comes first with a well-formed digest, so taking the first digest in the list
    // would fail.
    QTest::newRow("text mode") << QByteArray(64, '0') + "  other.iso\n" + sha + "  debian.iso\n"
                               << sums << iso << Outcome::Listed << listed;
    // "*" marks binary mode and is not part of the name, and neither is the "\r" before the line
    // end.
    QTest::newRow("binary mode, CRLF")
        << sha + " *debian.iso\r\n" << sums << iso << Outcome::Listed << listed;
    QTest::newRow("upper-case digest, no line end")
        << sha.toUpper() + "  debian.iso" << sums << iso << Outcome::Listed << listed;
    QTest::newRow("./ before the name")
        << sha + "  ./debian.iso\n" << sums << iso << Outcome::Listed << listed;
    QTest::newRow("name with spaces") << sha + "  my file.iso\n" << sums
                                      << QStringLiteral("my file.iso") << Outcome::Listed << listed;
    // coreutils writes a name with a backslash as "\HASH  a\\b.iso".
    QTest::newRow("escaped name") << "\\" + sha + "  a\\\\b.iso\n" << sums
                                  << QStringLiteral("a\\b.iso") << Outcome::Listed << listed;
    QTest::newRow("BSD form") << "SHA256 (debian.iso) = " + sha + '\n' << sums << iso
                              << Outcome::Listed << listed;
    // The line itself names no algorithm; the sha512 expected here goes with the name of the list.
    QTest::newRow("SHA512SUMS") << QByteArray(abcSha512) + "  debian.iso\n"
                                << QStringLiteral("SHA512SUMS") << iso << Outcome::Listed
                                << QStringLiteral("sha512=%1").arg(QLatin1String(abcSha512));
    QTest::newRow("a longer name that ends the same")
        << sha + "  old-debian.iso\n" << sums << iso << Outcome::NotListed << QString();
    // Only a leading "./" is ignored, as above; with any other folder in front it is a different
    // file.
    QTest::newRow("in a subfolder")
        << sha + "  sub/debian.iso\n" << sums << iso << Outcome::NotListed << QString();
    QTest::newRow("empty") << QByteArray() << sums << iso << Outcome::NotListed << QString();
    // A server may answer with a page instead of a list. Nothing in it matches, so the outcome is
    // the same as for an empty list and not an error.
    QTest::newRow("an HTML page") << QByteArray("<html><body>Not here</body></html>\n") << sums
                                  << iso << Outcome::NotListed << QString();
    // The digest would do as sha1, but a list called SHA256SUMS has to hold sha256, so it is
    // refused and not reinterpreted by its length.
    QTest::newRow("a sha1 digest in SHA256SUMS")
        << QByteArray(abcSha1) + "  debian.iso\n" << sums << iso << Outcome::Unavailable
        << QStringLiteral("SHA256SUMS lists debian.iso with an unusable digest: a sha256 checksum "
                          "has 64 hex digits, this one has 40");
    // 64 times "a" is a well-formed sha256 digest, so the two entries contradict each other and
    // neither may be picked.
    QTest::newRow("listed twice, two digests")
        << sha + "  debian.iso\n" + QByteArray(64, 'a') + "  debian.iso\n" << sums << iso
        << Outcome::Conflicting
        << QStringLiteral("SHA256SUMS lists debian.iso twice, with two digests");
    // A repeated entry does no harm while the digests agree, even if one line is in text mode and
    // the other in binary mode.
    QTest::newRow("listed twice, one digest")
        << sha + "  debian.iso\n" + sha + " *debian.iso\n" << sums << iso << Outcome::Listed
        << listed;
}

void tst_Checksum::publishedList()
{
    using Outcome = PublishedChecksums::Lookup::Outcome;
    QFETCH(QByteArray, list);
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(Outcome, outcome);
    QFETCH(QString, checksum);

    const PublishedChecksums::Lookup lookup = PublishedChecksums::find(list, source, name);
    QCOMPARE(lookup.outcome, outcome);
    QCOMPARE(lookup.source, source);
    // For these two outcomes the checksum column holds the expected reason. NotListed goes to the
    // other branch, where its empty column matches the empty text of a null checksum.
    if (outcome == Outcome::Unavailable || outcome == Outcome::Conflicting) {
        QCOMPARE(lookup.reason, checksum);
        QVERIFY(lookup.checksum.isNull());
    } else {
        QCOMPARE(lookup.checksum.toString(), checksum);
    }
}

void tst_Checksum::folderOfAFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    QTest::newRow("Debian's layout")
        << QStringLiteral("https://cdimage.debian.org/debian-cd/current/amd64/iso-cd/"
                          "debian-12.8.0-amd64-netinst.iso")
        << QStringLiteral("https://cdimage.debian.org/debian-cd/current/amd64/iso-cd/")
        << QStringLiteral("debian-12.8.0-amd64-netinst.iso");
    QTest::newRow("query and fragment")
        << QStringLiteral("http://h:8080/a/b.iso?sig=1#x") << QStringLiteral("http://h:8080/a/")
        << QStringLiteral("b.iso");
    // The name is decoded, "%20" to a space, because it is compared with names in a list, which
    // are written plainly.
    QTest::newRow("encoded name") << QStringLiteral("http://h/a/my%20file.iso")
                                  << QStringLiteral("http://h/a/") << QStringLiteral("my file.iso");
    QTest::newRow("top folder") << QStringLiteral("http://h/x.iso") << QStringLiteral("http://h/")
                                << QStringLiteral("x.iso");
}

void tst_Checksum::folderOfAFile()
{
    QFETCH(QString, url);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(PublishedChecksums::folderOf(QUrl(url)).toString(), folder);
    QCOMPARE(PublishedChecksums::fileNameOf(QUrl(url)), name);
    QCOMPARE(PublishedChecksums::folderOf(QUrl(url)).resolved(QUrl(QStringLiteral("SHA256SUMS"))),
             QUrl(folder + QStringLiteral("SHA256SUMS")));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Checksum)
#include "tst_checksum.moc"
