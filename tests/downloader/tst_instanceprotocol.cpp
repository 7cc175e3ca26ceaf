// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "instanceprotocol.h"

#include <QtTest>

#include <QRandomGenerator>
#include <QtEndian>

using namespace InstanceProtocol;

// What a second start and the open window say to each other, read as it
// comes from a socket: in pieces of any size, and from peers that do not
// keep to it.
class tst_InstanceProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesComeThroughInAnyPieces_data();
    void framesComeThroughInAnyPieces();
    void hostileInputIsRefused_data();
    void hostileInputIsRefused();
    void tooLongIsRefusedBeforeItsPayload();
    void anotherVersionIsPassedOnToBeAnswered();
    void payloadStrings_data();
    void payloadStrings();
    void whatDoesNotFitIsNotFramed();
    void randomBytesNeverHoldMoreThanAFrame();
};

namespace {
// Builds the ten bytes before a payload: magic, version, type and a big-endian length. The length
// is not checked against any payload, so a test can announce sizes that frame() would not produce.
QByteArray head(quint8 version, char type, quint32 length)
{
    QByteArray bytes("VMDL");
    bytes += char(version);
    bytes += type;
    uchar size[4];
    qToBigEndian(length, size);
    bytes.append(reinterpret_cast<const char *>(size), 4);
    return bytes;
}

// One string as a payload carries it: its size in bytes, big-endian, then the bytes. "abcd"
// becomes 00 00 00 04 61 62 63 64, eight bytes in all.
QByteArray lengthPrefixed(const QByteArray &bytes)
{
    uchar size[4];
    qToBigEndian(quint32(bytes.size()), size);
    return QByteArray(reinterpret_cast<const char *>(size), 4) + bytes;
}

// Everything the reader gives for data fed in pieces of piece bytes:
// "type:string|string" per frame, "bad" at the end if it refused.
QStringList readAll(const QByteArray &data, int piece)
{
    FrameReader reader;
    QStringList seen;
    // piece must be above zero or the loop never advances. mid() stops at the end of the data, so
    // the last piece may be shorter.
    for (int at = 0; at < data.size(); at += piece) {
        reader.append(data.mid(at, piece));
        // One piece may complete several frames, so the reader is emptied before it is fed again.
        for (;;) {
            Frame frame;
            const FrameReader::Result result = reader.take(&frame);
            // Not an error: the rest may come with the next piece. If the data ends here, the
            // unfinished frame leaves no entry in seen.
            if (result == FrameReader::Result::NeedMore)
                break;
            if (result == FrameReader::Result::Bad)
                return seen << QStringLiteral("bad");
            QStringList fields;
            // The frame was sound but its payload is not a list of strings. It gets a text of its
            // own, so that a row can tell which of the two layers refused.
            if (!strings(frame.payload, &fields))
                return seen << QStringLiteral("bad payload");
            seen << QString(QLatin1Char(char(frame.type))) + QLatin1Char(':')
                    + fields.join(QLatin1Char('|'));
        }
    }
    return seen;
}
} // namespace

void tst_InstanceProtocol::framesComeThroughInAnyPieces_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("all at once") << 1000000;
    QTest::newRow("a byte at a time") << 1;
    QTest::newRow("three bytes at a time") << 3;
    QTest::newRow("a head at a time") << HeadSize;
    // The first frame takes 45 bytes: 10 of head, 4 of length, 31 of folder. The third piece,
    // bytes 34 to 50, therefore ends it and brings six bytes of the next head.
    QTest::newRow("across frames") << 17;
}

void tst_InstanceProtocol::framesComeThroughInAnyPieces()
{
    QFETCH(int, piece);
    // The accented letters take two bytes each in UTF-8, 31 bytes for 27 characters, so small
    // pieces also cut through characters.
    const QString folder = QStringLiteral("/home/\u00e9l\u00e8ve/T\u00e9l\u00e9chargements");
    // The null string at the end travels as a length of zero and must come back as a field, which
    // shows as a trailing "|" in the expected text.
    const QStringList urls = { QStringLiteral("http://127.0.0.1:8080/a.iso"),
                               QStringLiteral("file:///tmp/%E2%82%AC.txt"), QString() };
    const QByteArray data = frame(Type::Hello, { folder }) + frame(Type::Urls, urls)
        + frame(Type::Urls, { QStringLiteral("https://example.org/b") }) + frame(Type::End);
    QCOMPARE(readAll(data, piece),
             QStringList() << QStringLiteral("H:") + folder
                           << QStringLiteral("U:") + urls.join(QLatin1Char('|'))
                           << QStringLiteral("U:https://example.org/b") << QStringLiteral("E:"));
}

void tst_InstanceProtocol::hostileInputIsRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("seen");

    const QStringList bad = { QStringLiteral("bad") };
    QTest::newRow("HTTP") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << bad;
    // Refused at the first byte, without waiting for a whole head.
    QTest::newRow("one wrong byte") << QByteArray("X") << bad;
    QTest::newRow("magic cut and wrong") << QByteArray("VMDX") << bad;
    QTest::newRow("lower case magic") << (QByteArray("vmdl") + head(1, 'E', 0).mid(4)) << bad;
    QTest::newRow("unknown type") << head(Version, 'Z', 0) << bad;
    QTest::newRow("type zero") << head(Version, 0, 0) << bad;
    QTest::newRow("one byte too long") << head(Version, 'U', MaxPayload + 1) << bad;
    // Held in a signed 32-bit integer this length would be -1 and pass a check for an upper limit.
    QTest::newRow("4 GiB") << head(Version, 'U', 0xffffffffu) << bad;
    // The size of 11 is given because the text starts with NULs, where a plain C string would end.
    QTest::newRow("garbage after a good frame")
        << (frame(Type::Hello, { QStringLiteral("/d") }) + QByteArray("\0\0\0\0garbage", 11))
        << QStringList { QStringLiteral("H:/d"), QStringLiteral("bad") };
    // Cut short is not refused: the reader waits for more, so nothing is seen, not even "bad".
    QTest::newRow("a frame cut short") << frame(Type::End).left(HeadSize - 1) << QStringList();
    QTest::newRow("a payload cut short")
        << frame(Type::Urls, { QStringLiteral("http://a/b") }).chopped(1) << QStringList();
    // The low byte of the length goes from 4 to 9 while four bytes follow. The head's 8 is still
    // right, so the frame is taken and strings() has to refuse it.
    QTest::newRow("a string longer than its payload")
        << (head(Version, 'U', 8) + lengthPrefixed("abcd").replace(3, 1, "\x09"))
        << QStringList { QStringLiteral("bad payload") };
    QTest::newRow("a length cut in the payload")
        << (head(Version, 'U', 2) + QByteArray("\0\0", 2))
        << QStringList { QStringLiteral("bad payload") };
    QTest::newRow("not UTF-8")
        << (head(Version, 'H', 6) + lengthPrefixed("\xff\xfe"))
        << QStringList { QStringLiteral("bad payload") };
    // C0 AF is "/" spelled in two bytes; UTF-8 allows only the shortest form.
    QTest::newRow("overlong slash")
        << (head(Version, 'H', 6) + lengthPrefixed("\xc0\xaf"))
        << QStringList { QStringLiteral("bad payload") };
    // ED A0 80 would be U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("a lone surrogate")
        << (head(Version, 'H', 7) + lengthPrefixed("\xed\xa0\x80"))
        << QStringList { QStringLiteral("bad payload") };
    // Once refused, a reader takes nothing more, good frames included.
    QTest::newRow("good after bad") << (QByteArray("junk") + frame(Type::End)) << bad;
}

void tst_InstanceProtocol::hostileInputIsRefused()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, seen);
    // Whole and byte by byte must give the same, since a socket may cut the data anywhere.
    QCOMPARE(readAll(data, int(data.size())), seen);
    QCOMPARE(readAll(data, 1), seen);
}

void tst_InstanceProtocol::tooLongIsRefusedBeforeItsPayload()
{
    // The head alone refuses it: nothing of the payload is held, and the
    // reader lets go of what it had.
    FrameReader reader;
    reader.append(head(Version, 'U', MaxPayload + 1));
    Frame frame;
    QCOMPARE(reader.take(&frame), FrameReader::Result::Bad);
    QCOMPARE(reader.buffered(), 0);
    QVERIFY2(reader.error().contains(QString::number(MaxPayload + 1)), qPrintable(reader.error()));
    // Data that arrives after the refusal must be dropped, not stored.
    reader.append(QByteArray(1024 * 1024, 'x'));
    QCOMPARE(reader.buffered(), 0);

    // The longest allowed is taken.
    FrameReader longest;
    longest.append(head(Version, 'U', MaxPayload));
    // take() looks at the frame only; what the payload holds is left to strings(), so zeros will
    // do.
    longest.append(QByteArray(MaxPayload, '\0'));
    QCOMPARE(longest.take(&frame), FrameReader::Result::Frame);
    QCOMPARE(frame.payload.size(), MaxPayload);
}

void tst_InstanceProtocol::anotherVersionIsPassedOnToBeAnswered()
{
    // A later version may have types this one does not know; its frame is
    // handed on as it is, so that the reader can answer "another version".
    FrameReader reader;
    // With this version's own number an unknown type is refused, as the "unknown type" row shows.
    reader.append(head(2, 'Q', 3) + "abc");
    Frame frame;
    QCOMPARE(reader.take(&frame), FrameReader::Result::Frame);
    QCOMPARE(int(frame.version), 2);
    QCOMPARE(frame.payload, QByteArray("abc"));
    // Still bounded.
    FrameReader tooLong;
    tooLong.append(head(2, 'Q', MaxPayload + 1));
    QCOMPARE(tooLong.take(&frame), FrameReader::Result::Bad);
}

void tst_InstanceProtocol::payloadStrings_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << QByteArray() << true << QStringList();
    // Four zero bytes are one empty string, whereas no bytes at all are no strings.
    QTest::newRow("one empty") << lengthPrefixed("") << true << QStringList { QString() };
    QTest::newRow("two") << (lengthPrefixed("a") + lengthPrefixed("\xe2\x82\xac")) << true
                         << QStringList { QStringLiteral("a"), QStringLiteral("\u20ac") };
    QTest::newRow("a NUL inside") << lengthPrefixed(QByteArray("a\0b", 3)) << true
                                  << QStringList { QString::fromLatin1("a\0b", 3) };
    // The good "a" before the stray bytes is not given out either: a payload is read whole or not
    // at all.
    QTest::newRow("three stray bytes") << (lengthPrefixed("a") + "xyz") << false << QStringList();
    // The literal is split because "abc" would otherwise be read as more digits of the last \xff.
    QTest::newRow("a length past the end") << QByteArray("\x7f\xff\xff\xff" "abc", 7) << false
                                           << QStringList();
    // Added up in 32 bits, 4 + 0xffffffff wraps to 3, which would seem to fit in the four bytes.
    QTest::newRow("the largest length") << QByteArray("\xff\xff\xff\xff", 4) << false
                                        << QStringList();
}

void tst_InstanceProtocol::payloadStrings()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, readable);
    QFETCH(QStringList, expected);
    // The entry already there shows both rules: success replaces the list, even with an empty one,
    // and failure leaves it alone.
    QStringList fields = { QStringLiteral("untouched") };
    QCOMPARE(strings(payload, &fields), readable);
    if (readable)
        QCOMPARE(fields, expected);
    else
        QCOMPARE(fields, QStringList { QStringLiteral("untouched") });
}

void tst_InstanceProtocol::whatDoesNotFitIsNotFramed()
{
    // Each "a" is one byte and the length before the string takes four, so this fills the payload
    // exactly; one more character gives an empty result.
    QVERIFY(frame(Type::Urls, { QString(MaxPayload - 4, QLatin1Char('a')) }).size()
            == HeadSize + MaxPayload);
    QVERIFY(frame(Type::Urls, { QString(MaxPayload - 3, QLatin1Char('a')) }).isEmpty());
    // Each half would fit alone, but the two lengths add eight bytes and push the sum over the
    // limit.
    QVERIFY(frame(Type::Urls, { QString(MaxPayload / 2, QLatin1Char('a')),
                                QString(MaxPayload / 2, QLatin1Char('a')) })
                .isEmpty());
}

void tst_InstanceProtocol::randomBytesNeverHoldMoreThanAFrame()
{
    // Random pieces, each after a sound head now and then, so that many get
    // past the magic: whatever comes, the reader holds at most one frame.
    QRandomGenerator random(19);
    // The seed is fixed, so a failing round comes back on the next run.
    for (int round = 0; round < 200; ++round) {
        FrameReader reader;
        for (int piece = 0; piece < 50; ++piece) {
            QByteArray data(int(random.bounded(4096)), Qt::Uninitialized);
            for (char &c : data)
                c = char(random.bounded(256));
            // Lengths run up to twice the limit, so about half of these heads are refused when
            // read as heads; the others need later pieces to fill their payload.
            if (piece == 0 || random.bounded(3) == 0)
                data.prepend(head(Version, "HUETR"[random.bounded(5)],
                                  quint32(random.bounded(2 * MaxPayload))));
            reader.append(data);
            Frame frame;
            FrameReader::Result result;
            // The bound below holds only once take() has no more frames to give: a complete frame
            // of the largest size, not yet taken, would reach it.
            while ((result = reader.take(&frame)) == FrameReader::Result::Frame) {
                QStringList ignored;
                // Whether the payload is readable does not matter here; strings() only has to cope
                // with whatever it gets.
                strings(frame.payload, &ignored);
            }
            QVERIFY(reader.buffered() < HeadSize + MaxPayload);
            // A refused reader is still fed the remaining pieces of its round, so this also checks
            // that its buffer stays empty.
            if (result == FrameReader::Result::Bad)
                QCOMPARE(reader.buffered(), 0);
        }
    }
}

QTEST_GUILESS_MAIN(tst_InstanceProtocol)
#include "tst_instanceprotocol.moc"
