// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "resumedecision.h"
#include "statustext.h"

#include <QtTest>

// What a successful (or 416) response means for the .part, without a
// network: every branch of the decision as a row.
class tst_ResumeDecision : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot first because its name is the test's name plus _data, then runs
    // decide() once for each row it made; rename one and the other must follow.
    void decide_data();
    void decide();
};

using ResumeDecision::Action;

// Values are streamed in the order of the columns, and each must have exactly its column's type.
// That is why numbers are written as 0LL for qint64 and actions are cast to int: a mismatch
// compiles and only fails at run time.
void tst_ResumeDecision::decide_data()
{
    // The request.
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("savedValidator");
    // -1 means the size is not known, here as in contentLength and total.
    QTest::addColumn<qint64>("expected");
    // The response.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("validator");
    // The length of the body, not of the file: a 206 that starts at 400 of 1000 bytes has 600
    // here.
    QTest::addColumn<qint64>("contentLength");
    // The decision.
    QTest::addColumn<int>("action");
    // Rows that expect Restart or Fail hold fillers in this column and the next, since decide()
    // returns before comparing them.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QByteArray>("keptValidator");
    QTest::addColumn<QString>("text"); // the note, or the reason

    const QByteArray v1("\"v1\"");
    const QByteArray v2("\"v2\"");
    // Stands for a header that was not sent, or for no validator saved.
    const QByteArray none;

    QTest::newRow("plain 200") << 0LL << none << -1LL << 200 << none << v1 << 1000LL
                               << int(Action::Write) << 1000LL << v1 << QString();
    QTest::newRow("200 without length") << 0LL << none << -1LL << 200 << none << none << -1LL
                                        << int(Action::Write) << -1LL << none << QString();
    // The length agrees with the range (100 to 999 is 900 bytes), so the start alone makes this
    // fail: the first 100 bytes would be missing.
    QTest::newRow("206 unasked, a part")
        << 0LL << none << -1LL << 206 << QByteArray("bytes 100-999/1000") << v1 << 900LL
        << int(Action::Fail) << -1LL << none
        << QStringLiteral("the server sent part of the file unasked");

    // Range, total and length all say 1000 bytes from 0, so the response counts as a plain 200,
    // with no note.
    QTest::newRow("206 unasked, the whole file")
        << 0LL << none << -1LL << 206 << QByteArray("bytes 0-999/1000") << v1 << 1000LL
        << int(Action::Write) << 1000LL << v1 << QString();
    // The total has to come from Content-Range here, and a missing length is not taken for a
    // disagreement.
    QTest::newRow("206 unasked, the whole file, no length")
        << 0LL << none << -1LL << 206 << QByteArray("bytes 0-999/1000") << none << -1LL
        << int(Action::Write) << 1000LL << none << QString();
    QTest::newRow("206 unasked, from 0 but short")
        << 0LL << none << -1LL << 206 << QByteArray("bytes 0-499/1000") << v1 << 500LL
        << int(Action::Fail) << -1LL << none
        << QStringLiteral("the server sent part of the file unasked");
    // Without a total nothing shows that byte 999 is the last one.
    QTest::newRow("206 unasked, size unknown")
        << 0LL << none << -1LL << 206 << QByteArray("bytes 0-999/*") << v1 << 1000LL
        << int(Action::Fail) << -1LL << none
        << QStringLiteral("the server sent part of the file unasked");
    // The range promises 1000 bytes and the length 999, so the response contradicts itself.
    QTest::newRow("206 unasked, length disagrees")
        << 0LL << none << -1LL << 206 << QByteArray("bytes 0-999/1000") << v1 << 999LL
        << int(Action::Fail) << -1LL << none
        << QStringLiteral("the server sent part of the file unasked");
    QTest::newRow("206 unasked, no Content-Range")
        << 0LL << none << -1LL << 206 << none << v1 << 1000LL << int(Action::Fail) << -1LL << none
        << QStringLiteral("the server sent part of the file unasked");

    QTest::newRow("resumed") << 400LL << v1 << 1000LL << 206 << QByteArray("bytes 400-999/1000")
                             << v1 << 600LL << int(Action::Append) << 1000LL << v1
                             << QStringLiteral(" (resumed at 400 bytes)");
    // A validator missing from the 206 is no sign of a change, and the saved one is kept rather
    // than overwritten with nothing.
    QTest::newRow("resumed, no validator in the 206")
        << 400LL << v1 << 1000LL << 206 << QByteArray("bytes 400-999/1000") << none << 600LL
        << int(Action::Append) << 1000LL << v1 << QStringLiteral(" (resumed at 400 bytes)");
    // The total stays unknown, although 400 saved bytes and 600 more would add up to 1000.
    QTest::newRow("resumed, total unknown")
        << 400LL << v1 << -1LL << 206 << QByteArray("bytes 400-999/*") << v1 << 600LL
        << int(Action::Append) << -1LL << v1 << QStringLiteral(" (resumed at 400 bytes)");
    // Appending this body would put the file's first bytes after the 400 already saved.
    QTest::newRow("resumed at the wrong place")
        << 400LL << v1 << 1000LL << 206 << QByteArray("bytes 0-999/1000") << v1 << 1000LL
        << int(Action::Restart) << -1LL << none
        << QStringLiteral("the server resumed at the wrong place");
    QTest::newRow("206 without Content-Range")
        << 400LL << v1 << 1000LL << 206 << none << v1 << 600LL << int(Action::Restart) << -1LL
        << none << QStringLiteral("the server resumed at the wrong place");
    // The range fits exactly; only the validator tells that old and new bytes would be mixed in
    // one file.
    QTest::newRow("206 of another version")
        << 400LL << v1 << 1000LL << 206 << QByteArray("bytes 400-999/1000") << v2 << 600LL
        << int(Action::Restart) << -1LL << none << QStringLiteral("the file changed on the server");
    // The start and the validator both match, so the total of 2000 against the expected 1000 is
    // what gives the change away.
    QTest::newRow("206 of another size")
        << 400LL << v1 << 1000LL << 206 << QByteArray("bytes 400-1999/2000") << v1 << 1600LL
        << int(Action::Restart) << -1LL << none << QStringLiteral("the file changed on the server");

    // A 200 carries the file from its first byte, so this same response gives the new total and
    // validator, while a Restart keeps nothing of it.
    QTest::newRow("200 to a range")
        << 400LL << v1 << 1000LL << 200 << none << v1 << 1000LL << int(Action::StartOver) << 1000LL
        << v1 << QStringLiteral(" (restarted: the server cannot resume)");
    // The action is the same as above; the differing validator changes the note, and v2 and 1200
    // replace what was saved.
    QTest::newRow("200 to a range, changed")
        << 400LL << v1 << 1000LL << 200 << none << v2 << 1200LL << int(Action::StartOver) << 1200LL
        << v2 << QStringLiteral(" (restarted: the file changed on the server)");

    // The offset equals the size after the slash, so no byte is left to ask for. The total is that
    // size, not the length of 0.
    QTest::newRow("416, part complete")
        << 1000LL << v1 << 1000LL << 416 << QByteArray("bytes */1000") << v1 << 0LL
        << int(Action::Complete) << 1000LL << v1
        << QStringLiteral(" (the saved part already held the whole file)");
    QTest::newRow("416, part too long")
        << 1100LL << v1 << 1000LL << 416 << QByteArray("bytes */1000") << v1 << 0LL
        << int(Action::Restart) << -1LL << none
        << QStringLiteral("the saved part was longer than the file on the server");
    // Bytes 500 to 999 do exist, so the 416 does not mean the part is complete.
    QTest::newRow("416, part shorter")
        << 500LL << v1 << 1000LL << 416 << QByteArray("bytes */1000") << v1 << 0LL
        << int(Action::Restart) << -1LL << none
        << QStringLiteral("the server could not continue the saved part");
    // With no size to compare the offset with, the part cannot be called complete or too long.
    QTest::newRow("416 without Content-Range")
        << 500LL << v1 << 1000LL << 416 << none << v1 << 0LL << int(Action::Restart) << -1LL << none
        << QStringLiteral("the server could not continue the saved part");
}

void tst_ResumeDecision::decide()
{
    QFETCH(qint64, offset);
    QFETCH(QByteArray, savedValidator);
    QFETCH(qint64, expected);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, validator);
    QFETCH(qint64, contentLength);
    QFETCH(int, action);
    QFETCH(qint64, total);
    QFETCH(QByteArray, keptValidator);
    QFETCH(QString, text);

    ResumeDecision::Request request;
    request.offset = offset;
    request.validator = savedValidator;
    request.expected = expected;
    ResumeDecision::Response response;
    response.status = status;
    response.contentRange = contentRange;
    response.validator = validator;
    response.contentLength = contentLength;

    const ResumeDecision::Decision decision = ResumeDecision::decide(request, response);
    QCOMPARE(int(decision.action), action);
    // Restart and Fail explain themselves in reason, the other actions in note; the text column
    // serves both.
    const bool refused = decision.action == Action::Restart || decision.action == Action::Fail;
    // The note as the row says it.
    const QString note = StatusText::note(decision.note);
    QCOMPARE(refused ? decision.reason : note, text);
    // The other of the two must be empty: a decision never carries a note and a reason together.
    QCOMPARE(refused ? note : decision.reason, QString());
    if (refused)
        return; // nothing of the response is kept
    QCOMPARE(decision.total, total);
    QCOMPARE(decision.validator, keptValidator);
}

QTEST_APPLESS_MAIN(tst_ResumeDecision)
#include "tst_resumedecision.moc"
