// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef JSONRPC_H
#define JSONRPC_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>

/*
 * JSON-RPC 2.0 as aria2's clients speak it, read into plain values before
 * anything acts on them: no network, no engine, so that the tests and the
 * fuzzer can feed it whatever a peer might send. A body is one call or a
 * batch of them; each call is checked on its own, so that one bad call of
 * a batch is answered with its error and the others still run.
 */
namespace JsonRpc {

// The error codes of JSON-RPC 2.0, and aria2's one code for a call that
// was understood but could not be done (an unknown GID, say).
enum Code {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    Failed = 1,
};

struct Error
{
    int code = 0; // 0: none
    QString message;
    bool isError() const { return code != 0; }
};

struct Call
{
    QJsonValue id; // null when the call is a notification, or had none readable
    bool notification = false; // no "id" member: nothing is answered
    QString method;
    QJsonArray params; // positional; named params are refused
    Error error; // set when the call itself is malformed
};

struct Body
{
    bool batch = false;
    QVector<Call> calls;
    Error error; // the body as a whole: not JSON, or an empty batch
};

// The most calls one batch (or one system.multicall) may hold.
constexpr int MaxBatch = 1000;

// Reads a request body.
Body parse(const QByteArray &body);
// Reads one call of a batch, or the body of one that is no batch.
Call readCall(const QJsonValue &value);

// The token given as the first parameter ("token:SECRET"), taken off
// params; false when the first parameter is no token.
bool takeToken(QJsonArray *params, QString *token);
// Whether given is secret, in a time that depends on their lengths alone,
// not on where they first differ.
bool sameSecret(const QByteArray &given, const QByteArray &secret);

// A GID: 16 hexadecimal digits. aria2 also takes a unique prefix; this
// client takes the whole GID only.
bool isGid(const QString &text);

// The answers.
QJsonObject result(const QJsonValue &id, const QJsonValue &value);
QJsonObject error(const QJsonValue &id, const Error &error);
QJsonObject notification(const QString &method, const QJsonArray &params);

} // namespace JsonRpc

#endif // JSONRPC_H
