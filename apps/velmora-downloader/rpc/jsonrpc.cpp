// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "jsonrpc.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace JsonRpc {

namespace {
Error makeError(int code, const QString &message)
{
    Error e;
    e.code = code;
    e.message = message;
    return e;
}
} // namespace

// Failures are left in call.error, beside whatever was read before them. The id is read first, so
// that the errors found after it can be answered under the caller's own id.
Call readCall(const QJsonValue &value)
{
    Call call;
    if (!value.isObject()) {
        call.error = makeError(InvalidRequest, QStringLiteral("Invalid Request: not an object"));
        return call;
    }
    const QJsonObject object = value.toObject();
    // An id of another kind is answered with a null id, as the error of a
    // request whose id could not be read.
    if (object.contains(QLatin1String("id"))) {
        const QJsonValue id = object.value(QLatin1String("id"));
        // A null id is still an id, so the call expects an answer. Only a missing one makes it a
        // notification.
        if (id.isString() || id.isDouble() || id.isNull())
            call.id = id;
        else {
            call.error = makeError(InvalidRequest, QStringLiteral("Invalid Request: bad id"));
            return call;
        }
    } else {
        call.notification = true;
    }
    // aria2 answers calls without "jsonrpc" as well; clients of it leave
    // it out at times. A wrong version is refused.
    if (object.contains(QLatin1String("jsonrpc"))
        && object.value(QLatin1String("jsonrpc")) != QJsonValue(QStringLiteral("2.0"))) {
        // The comparison is with a string, so the number 2.0 is refused as well.
        call.error =
            makeError(InvalidRequest, QStringLiteral("Invalid Request: jsonrpc is not 2.0"));
        return call;
    }
    // A missing key gives an undefined value, which fails isString() just as a method of another
    // type does.
    const QJsonValue method = object.value(QLatin1String("method"));
    if (!method.isString() || method.toString().isEmpty()) {
        call.error = makeError(InvalidRequest, QStringLiteral("Invalid Request: no method"));
        return call;
    }
    call.method = method.toString();
    // Missing or null params leave call.params as it was. An object, which JSON-RPC uses for named
    // parameters, is refused. The method is already set by then, so that error comes with its
    // name.
    const QJsonValue params = object.value(QLatin1String("params"));
    if (params.isArray())
        call.params = params.toArray();
    else if (!params.isUndefined() && !params.isNull())
        call.error = makeError(InvalidParams, QStringLiteral("Invalid params: not an array"));
    return call;
}

// Errors have two levels: parsed.error is for a body that yields no calls at all, while a bad call
// within a batch carries its own error and leaves its neighbours usable.
Body parse(const QByteArray &body)
{
    Body parsed;
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &jsonError);
    if (jsonError.error != QJsonParseError::NoError || document.isNull()) {
        parsed.error = makeError(ParseError, QStringLiteral("Parse error"));
        return parsed;
    }
    if (document.isArray()) {
        const QJsonArray calls = document.array();
        // The size is checked before any call is read, so an oversized batch is refused as a
        // whole. JSON-RPC makes an empty array an error too.
        if (calls.isEmpty() || calls.size() > MaxBatch) {
            parsed.error =
                makeError(InvalidRequest,
                          QStringLiteral("Invalid Request: batch of %1 calls").arg(calls.size()));
            return parsed;
        }
        parsed.batch = true;
        // The calls keep the order of the array. An entry that is no object still takes its place,
        // as a call with an error.
        for (const QJsonValue &call : calls)
            parsed.calls.append(readCall(call));
        return parsed;
    }
    parsed.calls.append(readCall(document.object()));
    return parsed;
}

// On false, neither params nor token has been touched.
bool takeToken(QJsonArray *params, QString *token)
{
    if (params->isEmpty() || !params->first().isString())
        return false;
    const QString first = params->first().toString();
    if (!first.startsWith(QLatin1String("token:")))
        return false;
    *token = first.mid(6);
    // With the token gone, the method's own parameters start at index 0. "token:abc" gives "abc",
    // and a bare "token:" gives an empty token and still counts as one.
    params->removeFirst();
    return true;
}

bool sameSecret(const QByteArray &given, const QByteArray &secret)
{
    // Every byte of the longer one is looked at, whatever matched before.
    const int length = int(qMax(given.size(), secret.size()));
    // The lengths have to be compared separately: the loop reads missing bytes as 0, so a value
    // that only differs by trailing zero bytes would otherwise match.
    unsigned difference = given.size() == secret.size() ? 0u : 1u;
    for (int i = 0; i < length; ++i) {
        const unsigned char a = i < given.size() ? uchar(given.at(i)) : 0;
        const unsigned char b = i < secret.size() ? uchar(secret.at(i)) : 0;
        // OR-ing only sets bits, so a later match cannot undo an earlier difference.
        difference |= unsigned(a ^ b);
    }
    // An empty secret matches nothing, not even an empty given value.
    return difference == 0 && !secret.isEmpty();
}

bool isGid(const QString &text)
{
    if (text.size() != 16)
        return false;
    for (const QChar c : text) {
        // The ranges are spelled out because QChar's own digit test also accepts the digits of
        // other scripts.
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

// The value has to be defined: QJsonObject leaves out a key whose value is undefined, and the
// answer would then have no result.
QJsonObject result(const QJsonValue &id, const QJsonValue &value)
{
    return QJsonObject { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                         { QStringLiteral("id"), id },
                         { QStringLiteral("result"), value } };
}

// The error stands in the place of the result, as JSON-RPC allows only one of the two in an
// answer.
QJsonObject error(const QJsonValue &id, const Error &e)
{
    return QJsonObject {
        { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
        { QStringLiteral("id"), id },
        { QStringLiteral("error"),
          QJsonObject { { QStringLiteral("code"), e.code },
                        { QStringLiteral("message"), e.message } } },
    };
}

// There is no id, which is what tells the receiver that no answer is expected.
QJsonObject notification(const QString &method, const QJsonArray &params)
{
    return QJsonObject { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                         { QStringLiteral("method"), method },
                         { QStringLiteral("params"), params } };
}

} // namespace JsonRpc
