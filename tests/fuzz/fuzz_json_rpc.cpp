// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The remote control's readers, fed what a peer of the RPC port sends. The
// first byte picks what is read (its value modulo 3) and the size of the
// pieces (the rest of it):
//   0  a JSON-RPC body, handed to the service with the right secret over a
//      list of its own. Rules: the answer is empty (notifications alone) or
//      JSON; each answer object is JSON-RPC 2.0 with a result or an error of
//      a known code; every download the calls added is http or https, in
//      the output folder or a folder inside it.
//   1  an HTTP request, in pieces. Rules: a refusal is one of the statuses
//      the server sends; a request taken has a body within the limit; the
//      reader never holds more than a head and a body's worth.
//   2  WebSocket frames, in pieces. Rules: a message is within the limit; a
//      refusal has a close code; the reader holds at most a frame's worth.

#include "downloadmanager.h"
#include "fuzzcheck.h"
#include "jsonrpc.h"
#include "rpcservice.h"
#include "rpcwire.h"
#include "transfer.h"
#include "transferlist.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {
QTemporaryDir *folder = nullptr;
DownloadManager *manager = nullptr;
const QByteArray secret = "fuzz";

void checkAnswer(const QJsonObject &answer, const QByteArray &input)
{
    FUZZ_CHECK(answer.value(QLatin1String("jsonrpc")).toString() == QLatin1String("2.0"),
               FuzzCheck::quoted(input));
    const bool hasResult = answer.contains(QLatin1String("result"));
    const bool hasError = answer.contains(QLatin1String("error"));
    FUZZ_CHECK(hasResult != hasError, FuzzCheck::quoted(input));
    if (hasError) {
        const int code =
            answer.value(QLatin1String("error")).toObject().value(QLatin1String("code")).toInt();
        FUZZ_CHECK(code == JsonRpc::ParseError || code == JsonRpc::InvalidRequest
                       || code == JsonRpc::MethodNotFound || code == JsonRpc::InvalidParams
                       || code == JsonRpc::Failed,
                   "code " + QByteArray::number(code) + " for " + FuzzCheck::quoted(input));
    }
}

void fuzzService(const QByteArray &input)
{
    TransferList list(manager);
    RpcService service(&list, secret);
    const QByteArray answer = service.handle(input);
    if (!answer.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError, FuzzCheck::quoted(answer));
        if (document.isArray()) {
            for (const QJsonValue &value : document.array())
                checkAnswer(value.toObject(), input);
        } else {
            checkAnswer(document.object(), input);
        }
    }
    const QString root = QDir(folder->path()).canonicalPath();
    for (const Transfer *transfer : list.transfers()) {
        const QString scheme = transfer->url().scheme();
        FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"),
                   FuzzCheck::quoted(input));
        const QString dir = QFileInfo(transfer->directory()).canonicalFilePath();
        FUZZ_CHECK(dir == root || dir.startsWith(root + QLatin1Char('/')),
                   FuzzCheck::quoted(dir) + " from " + FuzzCheck::quoted(input));
    }
    // Stopped before the list goes, as a front end stops them.
    for (Transfer *transfer : list.transfers())
        transfer->discardPartial();
}

void fuzzHttp(const QByteArray &input, int piece)
{
    RpcWire::HttpRequestReader reader;
    for (int at = 0; at < input.size(); at += piece) {
        reader.append(input.mid(at, piece));
        RpcWire::HttpRequest request;
        const RpcWire::HttpRequestReader::Result result = reader.take(&request);
        if (result == RpcWire::HttpRequestReader::Result::Bad) {
            const int status = reader.status();
            FUZZ_CHECK(status == 400 || status == 411 || status == 413 || status == 431,
                       "status " + QByteArray::number(status));
            FUZZ_CHECK(reader.buffered().isEmpty(), "a refusing reader holds bytes");
            return;
        }
        if (result == RpcWire::HttpRequestReader::Result::Ready) {
            FUZZ_CHECK(request.body.size() <= RpcWire::MaxBodyBytes, "a body too large");
            FUZZ_CHECK(request.path.startsWith('/'), FuzzCheck::quoted(request.path));
            FUZZ_CHECK(!request.method.isEmpty(), "no method");
            // What follows a request is a WebSocket's first frame, or nothing.
            return;
        }
        FUZZ_CHECK(reader.buffered().size()
                       <= RpcWire::MaxHeadBytes + RpcWire::MaxBodyBytes + piece,
                   "holds " + QByteArray::number(reader.buffered().size()));
    }
}

void fuzzWebSocket(const QByteArray &input, int piece)
{
    RpcWire::WebSocketReader reader;
    for (int at = 0; at < input.size(); at += piece) {
        reader.append(input.mid(at, piece));
        for (;;) {
            RpcWire::Message message;
            const RpcWire::WebSocketReader::Result result = reader.take(&message);
            if (result == RpcWire::WebSocketReader::Result::NeedMore)
                break;
            if (result == RpcWire::WebSocketReader::Result::Bad) {
                FUZZ_CHECK(reader.closeCode() >= 1000, "refused without a close code");
                FUZZ_CHECK(reader.buffered() == 0, "a refusing reader holds bytes");
                return;
            }
            FUZZ_CHECK(message.payload.size() <= RpcWire::MaxBodyBytes, "a message too large");
            if (message.opcode != RpcWire::Opcode::Text
                && message.opcode != RpcWire::Opcode::Binary)
                FUZZ_CHECK(message.payload.size() <= 125, "a control frame too large");
        }
        FUZZ_CHECK(reader.buffered() <= 14 + RpcWire::MaxBodyBytes + piece,
                   "holds " + QByteArray::number(reader.buffered()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // addUri's "dir" makes folders: inside one of the run's own.
    folder = new QTemporaryDir;
    if (!folder->isValid())
        std::abort();
    manager = new DownloadManager;
    manager->setOutputDirectory(folder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const int piece = 1 + (data[0] / 3) % 64;
    const QByteArray input = FuzzCheck::bytes(data + 1, size - 1);
    if (mode == 0)
        fuzzService(input);
    else if (mode == 1)
        fuzzHttp(input, piece);
    else
        fuzzWebSocket(input, piece);
    return 0;
}
