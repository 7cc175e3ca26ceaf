// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rpcservice.h"

#include "checksum.h"
#include "download.h"
#include "downloadmanager.h"
#include "filenames.h"
#include "ratelimiter.h"
#include "statustext.h"
#include "transfer.h"
#include "transferlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cmath>

using JsonRpc::Error;

namespace {
// aria2 keeps this many results of stopped downloads.
constexpr int MaxStopped = 1000;

Error fail(int code, const QString &message)
{
    Error error;
    error.code = code;
    error.message = message;
    return error;
}

Error badParams(const QString &what)
{
    return fail(JsonRpc::InvalidParams, QStringLiteral("Invalid params: %1").arg(what));
}

// aria2 sends its numbers as decimal strings.
QString number(qint64 value)
{
    return QString::number(value);
}

// JSON numbers arrive as doubles. 3 is taken; 3.5 and the string "3" are not. The bound of 1e15
// lies below 2^53, so every accepted value is exact, and two of them can be added in a qint64
// without overflow. On false, out is left as it was.
bool readInt(const QJsonValue &value, qint64 *out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15)
        return false;
    *out = qint64(d);
    return true;
}

// Keys an answer is cut down to ("keys" of tellStatus and the like); all
// when keys is empty. False when keys is no array of strings.
bool readKeys(const QJsonValue &value, QStringList *keys)
{
    // QJsonArray::at() gives an undefined value past the end, so a caller can pass params.at(n)
    // without checking the size, and a left-out parameter means all keys.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue &key : value.toArray()) {
        if (!key.isString())
            return false;
        keys->append(key.toString());
    }
    return true;
}

// A key the status lacks is skipped without an error, and a key named twice appears once.
QJsonObject only(const QJsonObject &status, const QStringList &keys)
{
    if (keys.isEmpty())
        return status;
    QJsonObject cut;
    for (const QString &key : keys) {
        if (status.contains(key))
            cut.insert(key, status.value(key));
    }
    return cut;
}

// 64 random bits as 16 digits, padded with zeros: 0xab becomes "00000000000000ab". The digits are
// lower case, which is why a GID from a caller is lowered before it is compared. Uniqueness is
// left to track().
QString newGid()
{
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                    QLatin1Char('0'));
}

// aria2 names digests "sha-256"; the engine "sha256".
Checksum readChecksum(const QString &text, QString *error)
{
    const int equals = int(text.indexOf(QLatin1Char('=')));
    // Refuses both a text without "=" and one that starts with it, where the type would be empty.
    if (equals <= 0) {
        *error = QStringLiteral("checksum is not TYPE=DIGEST");
        return Checksum();
    }
    // "SHA-256=ab12" has its "=" at 7: the type becomes "sha256", and with "=ab12" put back the
    // engine reads "sha256=ab12". Only the type is changed, so the digest reaches the parser as
    // given.
    QString type = text.left(equals).toLower();
    type.remove(QLatin1Char('-'));
    return Checksum::parse(type + text.mid(equals), error);
}
} // namespace

RpcService::RpcService(TransferList *list, const QByteArray &secret, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_secret(secret)
    , m_version(QCoreApplication::applicationVersion())
{
    // Five GIDs make 80 digits, of which 40 are kept. The id stays the same for the life of this
    // object.
    for (int i = 0; i < 5; ++i)
        m_sessionId += newGid();
    m_sessionId.truncate(40);
    // Transfers already in the list get their GIDs now, without a notification; track() notes
    // their present status, so that only a later change is told.
    for (Transfer *transfer : m_list->transfers())
        track(transfer);
    connect(m_list, &TransferList::inserted, this, [this](int row) { track(m_list->at(row)); });
    connect(m_list, &TransferList::changed, this, &RpcService::changed);
    // removed() still reads the state, sizes and names of these transfers, so they must be alive
    // while the signal is delivered.
    connect(
        m_list, &TransferList::removed, this,
        [this](const QVector<int> &, const QList<Transfer *> &transfers) { removed(transfers); });
}

RpcService::~RpcService() = default;

// This list is also the gate in dispatch(): a name missing here is "Method not found" even if
// run() knows it, and an aria2 name listed here without a branch in run() ends in "Internal
// error". A new method needs both.
QStringList RpcService::methods()
{
    return {
        QStringLiteral("aria2.addUri"),
        QStringLiteral("aria2.remove"),
        QStringLiteral("aria2.forceRemove"),
        QStringLiteral("aria2.pause"),
        QStringLiteral("aria2.pauseAll"),
        QStringLiteral("aria2.forcePause"),
        QStringLiteral("aria2.forcePauseAll"),
        QStringLiteral("aria2.unpause"),
        QStringLiteral("aria2.unpauseAll"),
        QStringLiteral("aria2.tellStatus"),
        QStringLiteral("aria2.getUris"),
        QStringLiteral("aria2.getFiles"),
        QStringLiteral("aria2.tellActive"),
        QStringLiteral("aria2.tellWaiting"),
        QStringLiteral("aria2.tellStopped"),
        QStringLiteral("aria2.getGlobalOption"),
        QStringLiteral("aria2.changeGlobalOption"),
        QStringLiteral("aria2.getGlobalStat"),
        QStringLiteral("aria2.purgeDownloadResult"),
        QStringLiteral("aria2.removeDownloadResult"),
        QStringLiteral("aria2.getVersion"),
        QStringLiteral("aria2.getSessionInfo"),
        QStringLiteral("aria2.shutdown"),
        QStringLiteral("aria2.forceShutdown"),
        QStringLiteral("system.multicall"),
        QStringLiteral("system.listMethods"),
        QStringLiteral("system.listNotifications"),
    };
}

// These are the events that changed() and removed() pass to tell(); the two have to be kept in
// step by hand.
QStringList RpcService::notifications()
{
    return {
        QStringLiteral("aria2.onDownloadStart"), QStringLiteral("aria2.onDownloadPause"),
        QStringLiteral("aria2.onDownloadStop"),  QStringLiteral("aria2.onDownloadComplete"),
        QStringLiteral("aria2.onDownloadError"),
    };
}

// Turns one body into one answer. The result is empty when nothing is to be sent back, which the
// server turns into a 204 or into silence on a WebSocket. authorized may be null.
QByteArray RpcService::handle(const QByteArray &body, bool *authorized)
{
    bool given = false;
    const JsonRpc::Body parsed = JsonRpc::parse(body);
    QJsonDocument out;
    if (parsed.error.isError()) {
        // No call could be read, so there is no id to answer to and null stands in for it.
        out = QJsonDocument(JsonRpc::error(QJsonValue(), parsed.error));
    } else if (parsed.batch) {
        QJsonArray answers;
        for (const JsonRpc::Call &call : parsed.calls) {
            // A notification is run like any other call, and only its answer is dropped. A
            // malformed one is still answered with its error. The answers keep the order of the
            // calls.
            const QJsonObject answered = answer(call, &given);
            if (!call.notification || call.error.isError())
                answers.append(answered);
        }
        // A batch of nothing but notifications gets no answer at all, not an empty array.
        if (!answers.isEmpty())
            out = QJsonDocument(answers);
    } else {
        // Relies on parse() giving exactly one call when the body is neither an error nor a batch.
        const JsonRpc::Call &call = parsed.calls.first();
        const QJsonObject answered = answer(call, &given);
        if (!call.notification || call.error.isError())
            out = QJsonDocument(answered);
    }
    // Only ever raised: a later message with a wrong token does not take it back. It is set after
    // the whole body has run, and one call with the right token is enough.
    if (authorized && given)
        *authorized = true;
    return out.isNull() ? QByteArray() : out.toJson(QJsonDocument::Compact);
}

QJsonObject RpcService::answer(const JsonRpc::Call &call, bool *authorized)
{
    // A malformed call stops here, so dispatch() sees only calls that could be read.
    if (call.error.isError())
        return JsonRpc::error(call.id, call.error);
    Error error;
    const QJsonValue value = dispatch(call.method, call.params, true, &error, authorized);
    return error.isError() ? JsonRpc::error(call.id, error) : JsonRpc::result(call.id, value);
}

// params is taken by value, as the token is cut off this copy. On failure error is set and the
// returned value means nothing; authorized is written only when the secret matched.
QJsonValue RpcService::dispatch(const QString &method, QJsonArray params, bool allowMulticall,
                                Error *error, bool *authorized)
{
    // Comes before the token is looked for, since a multicall carries none of its own: each call
    // inside brings its token and is checked when it comes through here again.
    if (method == QLatin1String("system.multicall")) {
        // multicall() passes false, so calls nest one level deep and no deeper.
        if (!allowMulticall) {
            *error = fail(JsonRpc::Failed, QStringLiteral("Recursive system.multicall forbidden."));
            return QJsonValue();
        }
        return multicall(params, error, authorized);
    }
    QString token;
    // Taken off before the method is looked at, so that the two listings below work with a token
    // or without one.
    const bool hasToken = JsonRpc::takeToken(&params, &token);
    if (method == QLatin1String("system.listMethods"))
        return QJsonArray::fromStringList(methods());
    if (method == QLatin1String("system.listNotifications"))
        return QJsonArray::fromStringList(notifications());
    // Checked before the secret, so an unknown name is reported as such whatever the token was.
    if (!methods().contains(method)) {
        *error = fail(JsonRpc::MethodNotFound, QStringLiteral("Method not found"));
        return QJsonValue();
    }
    // aria2's words, which its clients know.
    if (!hasToken || !JsonRpc::sameSecret(token.toUtf8(), m_secret)) {
        *error = fail(JsonRpc::Failed, QStringLiteral("Unauthorized"));
        return QJsonValue();
    }
    *authorized = true;
    // The token is gone from params, so in every method below index 0 is the first real argument.
    return run(method, params, error);
}

// Reached only through dispatch(), after the secret was checked. The "force" forms run the same
// code as the plain ones.
QJsonValue RpcService::run(const QString &method, const QJsonArray &params, Error *error)
{
    if (method == QLatin1String("aria2.addUri"))
        return addUri(params, error);
    if (method == QLatin1String("aria2.tellStatus") || method == QLatin1String("aria2.getUris")
        || method == QLatin1String("aria2.getFiles")) {
        // getFiles and getUris are cut out of the full status: its "files" array, and the "uris"
        // of the one file in that. They share the GID lookup and its errors this way.
        const QJsonValue status = tellStatus(params, error);
        if (error->isError() || method == QLatin1String("aria2.tellStatus"))
            return status;
        const QJsonArray files = status.toObject().value(QLatin1String("files")).toArray();
        if (method == QLatin1String("aria2.getFiles"))
            return files;
        return files.first().toObject().value(QLatin1String("uris"));
    }
    if (method == QLatin1String("aria2.tellActive"))
        return tellList(QStringLiteral("active"), params, error);
    if (method == QLatin1String("aria2.tellWaiting"))
        return tellList(QStringLiteral("waiting"), params, error);
    if (method == QLatin1String("aria2.tellStopped"))
        return tellList(QStringLiteral("stopped"), params, error);
    // The flag tells one GID (false) from all transfers (true), for pausing as for the two pairs
    // of methods below.
    if (method == QLatin1String("aria2.pause") || method == QLatin1String("aria2.forcePause"))
        return pause(params, false, error);
    if (method == QLatin1String("aria2.pauseAll") || method == QLatin1String("aria2.forcePauseAll"))
        return pause(params, true, error);
    if (method == QLatin1String("aria2.unpause"))
        return unpause(params, false, error);
    if (method == QLatin1String("aria2.unpauseAll"))
        return unpause(params, true, error);
    if (method == QLatin1String("aria2.remove") || method == QLatin1String("aria2.forceRemove"))
        return remove(params, error);
    if (method == QLatin1String("aria2.removeDownloadResult"))
        return removeResult(params, false, error);
    if (method == QLatin1String("aria2.purgeDownloadResult"))
        return removeResult(params, true, error);
    if (method == QLatin1String("aria2.getGlobalStat"))
        return globalStat();
    if (method == QLatin1String("aria2.getGlobalOption"))
        return globalOption();
    if (method == QLatin1String("aria2.changeGlobalOption"))
        return changeGlobalOption(params, error);
    if (method == QLatin1String("aria2.getVersion"))
        return QJsonObject { { QStringLiteral("version"), m_version },
                             { QStringLiteral("enabledFeatures"),
                               QJsonArray { QStringLiteral("HTTPS") } } };
    if (method == QLatin1String("aria2.getSessionInfo"))
        return QJsonObject { { QStringLiteral("sessionId"), m_sessionId } };
    if (method == QLatin1String("aria2.shutdown")
        || method == QLatin1String("aria2.forceShutdown")) {
        // After the answer has gone out.
        QMetaObject::invokeMethod(this, &RpcService::shutdownRequested, Qt::QueuedConnection);
        return QStringLiteral("OK");
    }
    *error = fail(JsonRpc::InternalError, QStringLiteral("Internal error"));
    return QJsonValue();
}

// Runs the calls in order and gives one result for each, at the same place in the array. It fails
// as a whole only when the outer shape is wrong; if every inner call fails, the multicall itself
// still succeeds.
QJsonValue RpcService::multicall(const QJsonArray &params, Error *error, bool *authorized)
{
    if (params.size() != 1 || !params.first().isArray()) {
        *error = badParams(QStringLiteral("system.multicall takes one array of calls"));
        return QJsonValue();
    }
    const QJsonArray calls = params.first().toArray();
    // 1000 calls are run and 1001 are refused before the first one starts.
    if (calls.size() > JsonRpc::MaxBatch) {
        *error = badParams(QStringLiteral("more than %1 calls").arg(JsonRpc::MaxBatch));
        return QJsonValue();
    }
    QJsonArray results;
    for (const QJsonValue &value : calls) {
        // Gives an empty object when the entry is none, so the lookups below do no harm; the test
        // on value.isObject() then reports it.
        const QJsonObject call = value.toObject();
        const QJsonValue method = call.value(QLatin1String("methodName"));
        const QJsonValue callParams = call.value(QLatin1String("params"));
        // Fresh for each call, so that one failure neither stops the others nor marks them.
        Error callError;
        QJsonValue result;
        // A call without "params" is allowed and runs with an empty array; only a value of another
        // type is refused.
        if (!value.isObject() || !method.isString())
            callError = badParams(QStringLiteral("a call without methodName"));
        else if (!callParams.isUndefined() && !callParams.isArray())
            callError = badParams(QStringLiteral("params is not an array"));
        else
            result =
                dispatch(method.toString(), callParams.toArray(), false, &callError, authorized);
        // A success is wrapped in an array of one, a failure is a bare object, and a client tells
        // them apart by that: ["OK"] against {"code": 1, "message": "Unauthorized"}.
        if (callError.isError())
            results.append(QJsonObject { { QStringLiteral("code"), callError.code },
                                         { QStringLiteral("message"), callError.message } });
        else
            results.append(QJsonArray { result });
    }
    return results;
}

// Maps the "dir" option to a folder inside the output folder and creates it if needed. The result
// is an absolute path, or empty with the reason in error.
QString RpcService::directoryFor(const QString &dir, QString *error) const
{
    QString rootPath = m_list->manager() ? m_list->manager()->outputDirectory() : QString();
    if (rootPath.isEmpty())
        rootPath = DownloadManager::defaultOutputDirectory();
    // Cleaned, without a trailing slash or doubled ones, because the prefix test below compares
    // plain text.
    const QString root = QDir::cleanPath(QDir(rootPath).absolutePath());
    // The output folder itself, neither checked nor created here. globalOption() uses this to ask
    // for the root.
    if (dir.isEmpty())
        return root;
    const QString given = QDir::fromNativeSeparators(dir);
    for (const QString &part : given.split(QLatin1Char('/'))) {
        // Looked for in the text as given, because cleanPath() below would fold it away. Whole
        // parts are compared: "a/../b" is refused even though it stays inside, while "a..b"
        // passes.
        if (part == QLatin1String("..")) {
            *error = QStringLiteral("dir may not hold \"..\"");
            return QString();
        }
    }
    QString relative = given;
    if (QDir::isAbsolutePath(given)) {
        const QString cleaned = QDir::cleanPath(given);
        // With the root /data/dl, the path /data/dl/iso gives "iso", and /data/dl gives an empty
        // relative path. The slash in the prefix test keeps a neighbour such as /data/dl2 out.
        if (cleaned == root) {
            relative.clear();
        } else if (cleaned.startsWith(root + QLatin1Char('/'))) {
            relative = cleaned.mid(root.size() + 1);
        } else {
            *error = QStringLiteral("dir is outside the output folder %1").arg(root);
            return QString();
        }
    }
    QString path = root;
    // The path is built up part by part and looked at on each level, before mkpath() creates
    // anything. Doubled slashes yield no part.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // A name that the sanitizer would change is refused and not quietly changed, so the caller
        // never finds the file in another folder than the one asked for.
        if (FileNames::sanitize(part) != part) {
            *error = QStringLiteral("dir holds a name that is not safe: %1").arg(part);
            return QString();
        }
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // Tested before exists() and isDir(), which both follow links: a link to a folder would
        // look like a plain folder, and a dangling one as if nothing were there.
        if (info.isSymLink()) {
            *error = QStringLiteral("dir goes through a link: %1").arg(part);
            return QString();
        }
        if (info.exists() && !info.isDir()) {
            *error = QStringLiteral("dir names a file: %1").arg(part);
            return QString();
        }
    }
    // Also succeeds when the folder is there already.
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("cannot make the folder %1").arg(path);
        return QString();
    }
    return path;
}

// Checks the shapes of the parameters first (Invalid params), then what they say (code 1), and
// only then offers the URI to the list. A call refused by these checks therefore adds no download.
QJsonValue RpcService::addUri(const QJsonArray &params, Error *error)
{
    if (params.isEmpty() || !params.at(0).isArray() || params.at(0).toArray().isEmpty()) {
        *error = badParams(QStringLiteral("addUri takes an array of URIs first"));
        return QJsonValue();
    }
    // More than one URI are mirrors of one file in aria2: the first is taken.
    const QJsonArray uris = params.at(0).toArray();
    for (const QJsonValue &uri : uris) {
        if (!uri.isString()) {
            *error = badParams(QStringLiteral("a URI is not a string"));
            return QJsonValue();
        }
    }
    if (params.size() > 1 && !params.at(1).isObject()) {
        *error = badParams(QStringLiteral("options is not an object"));
        return QJsonValue();
    }
    qint64 position = 0;
    if (params.size() > 2 && !readInt(params.at(2), &position)) {
        *error = badParams(QStringLiteral("position is not an integer"));
        return QJsonValue();
    }
    if (params.size() > 3) {
        *error = badParams(QStringLiteral("too many parameters"));
        return QJsonValue();
    }
    // When the options are left out, at(1) is undefined and this is an empty object, so each
    // lookup below finds nothing.
    const QJsonObject options = params.at(1).toObject();
    // Numbers have to come as strings too: "1000" is taken, 1000 is not. The names are not
    // checked, so an option that is not used below is ignored and not refused.
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (!it.value().isString()) {
            *error = badParams(QStringLiteral("option %1 is not a string").arg(it.key()));
            return QJsonValue();
        }
    }

    // Only reads the text and adds nothing yet, so that the scheme and the options can be judged
    // before the list changes.
    const TransferList::Intake read =
        TransferList::read(uris.first().toString(), TransferList::LineKind::Alone);
    if (read.outcome != TransferList::Intake::Outcome::Valid) {
        *error = fail(JsonRpc::Failed,
                      read.reason.isEmpty() ? QStringLiteral("not a URI") : read.reason);
        return QJsonValue();
    }
    // A remote caller reads no local file through the client.
    const QString scheme = read.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        *error = fail(JsonRpc::Failed, QStringLiteral("only http and https URIs are taken"));
        return QJsonValue();
    }
    QString why;
    // Without "dir" the value is an empty string, which gives the output folder. An empty result
    // is the sign of a refusal, with the reason in why.
    const QString directory = directoryFor(options.value(QLatin1String("dir")).toString(), &why);
    if (directory.isEmpty()) {
        *error = fail(JsonRpc::Failed, why);
        return QJsonValue();
    }
    const QString out = options.value(QLatin1String("out")).toString();
    // Both separators are refused on every platform, and ".." anywhere in the name, so "a..b.iso"
    // is turned down as well.
    if (out.contains(QLatin1Char('/')) || out.contains(QLatin1Char('\\'))
        || out.contains(QLatin1String(".."))) {
        *error = fail(JsonRpc::Failed, QStringLiteral("out must be a file name, not a path"));
        return QJsonValue();
    }
    // A checksum found with the URI is the default; the "checksum" option replaces it.
    Checksum checksum = read.checksum;
    if (options.contains(QLatin1String("checksum"))) {
        checksum = readChecksum(options.value(QLatin1String("checksum")).toString(), &why);
        if (checksum.isNull()) {
            *error = fail(JsonRpc::Failed, why);
            return QJsonValue();
        }
    }
    // 0 stands for no limit of its own, and is then not set on the download further down.
    qint64 limit = 0;
    if (options.contains(QLatin1String("max-download-limit"))
        && !RateLimiter::parseRate(options.value(QLatin1String("max-download-limit")).toString(),
                                   &limit, &why)) {
        *error = fail(JsonRpc::Failed, why);
        return QJsonValue();
    }

    // A duplicate comes back with the transfer already in the list, so the error can name the GID
    // the caller should use.
    const TransferList::Intake intake = m_list->offerUrl(read.url, checksum, directory);
    if (intake.outcome == TransferList::Intake::Outcome::Duplicate) {
        *error = fail(
            JsonRpc::Failed,
            QStringLiteral("the URI is in the list already, GID %1").arg(gidOf(intake.transfer)));
        return QJsonValue();
    }
    if (intake.outcome != TransferList::Intake::Outcome::Added || !intake.transfer) {
        *error = fail(JsonRpc::Failed,
                      intake.reason.isEmpty() ? QStringLiteral("not added") : intake.reason);
        return QJsonValue();
    }
    // The name and the limit exist only on a Download; for another kind of transfer both options
    // have no effect.
    if (auto *download = qobject_cast<Download *>(intake.transfer)) {
        if (!out.isEmpty())
            download->setChosenName(out);
        if (limit > 0)
            download->setRateLimit(limit);
    }
    // Does nothing if the list's inserted signal has already led to track(). It makes sure that
    // there is a GID to return.
    track(intake.transfer);
    return gidOf(intake.transfer);
}

// Finds the transfer named by the first parameter. A null result always comes with error set:
// Invalid params for text that is no GID, code 1 for a GID nobody has.
Transfer *RpcService::transferParam(const QJsonArray &params, Error *error) const
{
    if (params.isEmpty() || !params.first().isString()
        || !JsonRpc::isGid(params.first().toString())) {
        *error = badParams(QStringLiteral("a GID (16 hexadecimal digits) first"));
        return nullptr;
    }
    Transfer *transfer = transferOf(params.first().toString());
    if (!transfer)
        *error = fail(JsonRpc::Failed,
                      QStringLiteral("GID %1 is not found").arg(params.first().toString()));
    return transfer;
}

QJsonValue RpcService::tellStatus(const QJsonArray &params, Error *error)
{
    QStringList keys;
    // With one parameter, at(1) is undefined and all keys are given. An empty list passes here and
    // is refused by transferParam() below.
    if (params.size() > 2 || !readKeys(params.at(1), &keys)) {
        *error = badParams(QStringLiteral("tellStatus takes a GID and an array of keys"));
        return QJsonValue();
    }
    if (!params.isEmpty() && params.first().isString()) {
        const QString gid = params.first().toString().toLower();
        // Removed downloads have no Transfer any more, so their kept status is looked up first and
        // answered as it was saved. GIDs are stored in lower case, hence the toLower() above.
        for (const Stopped &stopped : m_stopped) {
            if (stopped.gid == gid)
                return only(stopped.status, keys);
        }
    }
    const Transfer *transfer = transferParam(params, error);
    if (!transfer)
        return QJsonValue();
    return only(statusOf(transfer, gidOf(transfer)), keys);
}

// Collects every matching status first and cuts out the wanted range afterwards, so that offsets
// count over the matches and not over rows of the list.
QJsonValue RpcService::tellList(const QString &which, const QJsonArray &params, Error *error)
{
    QStringList keys;
    const bool active = which == QLatin1String("active");
    qint64 offset = 0;
    qint64 count = 0;
    if (active) {
        // tellActive has no range and its keys come first; the other two need an offset and a
        // count, with the keys as an optional third.
        if (params.size() > 1 || !readKeys(params.at(0), &keys)) {
            *error = badParams(QStringLiteral("tellActive takes an array of keys"));
            return QJsonValue();
        }
    } else if (params.size() < 2 || params.size() > 3 || !readInt(params.at(0), &offset)
               || !readInt(params.at(1), &count) || count < 0 || !readKeys(params.at(2), &keys)) {
        *error = badParams(QStringLiteral("takes an offset, a count and an array of keys"));
        return QJsonValue();
    }
    QVector<QJsonObject> all;
    for (const Transfer *transfer : m_list->transfers()) {
        const QString status = statusName(transfer);
        // "waiting" takes in the paused ones, and "stopped" is complete or error. Together with
        // "active" these cover all that statusName() returns, so each transfer is in exactly one
        // of the three lists.
        const bool wanted = active ? status == QLatin1String("active")
            : which == QLatin1String("waiting")
            ? (status == QLatin1String("waiting") || status == QLatin1String("paused"))
            : (status == QLatin1String("complete") || status == QLatin1String("error"));
        if (wanted)
            all.append(statusOf(transfer, gidOf(transfer)));
    }
    // The removed ones come after those still in the list, oldest first, so the last entry is the
    // latest removal if there was any.
    if (which == QLatin1String("stopped")) {
        for (const Stopped &stopped : m_stopped)
            all.append(stopped.status);
    }
    QJsonArray out;
    if (active) {
        for (const QJsonObject &status : all)
            out.append(only(status, keys));
        return out;
    }
    // A negative offset counts from the end, and the answer runs backwards.
    const qint64 size = all.size();
    if (offset >= 0) {
        // An offset past the end gives an empty array. The sum cannot overflow, as readInt()
        // bounds both numbers.
        for (qint64 i = offset; i < size && i < offset + count; ++i)
            out.append(only(all.at(int(i)), keys));
    } else {
        // With 5 entries, offset -1 and count 2 give entries 4 and 3. Offset -6 starts at -1,
        // before the first entry, and gives nothing.
        for (qint64 i = size + offset, n = 0; i >= 0 && i < size && n < count; --i, ++n)
            out.append(only(all.at(int(i)), keys));
    }
    return out;
}

// With all set, params is not looked at, transfers that cannot be paused are passed over, and the
// answer is "OK" even if none was paused.
QJsonValue RpcService::pause(const QJsonArray &params, bool all, Error *error)
{
    if (all) {
        for (Transfer *transfer : m_list->transfers()) {
            if (!transfer->isDone() && !transfer->isBusy()
                && transfer->state() != Transfer::State::Paused)
                transfer->pause();
        }
        return QStringLiteral("OK");
    }
    if (params.size() > 1) {
        *error = badParams(QStringLiteral("pause takes a GID"));
        return QJsonValue();
    }
    Transfer *transfer = transferParam(params, error);
    if (!transfer)
        return QJsonValue();
    // The same condition as for all, but a caller who named one GID is told that it did not work.
    if (transfer->isDone() || transfer->isBusy() || transfer->state() == Transfer::State::Paused) {
        *error = fail(JsonRpc::Failed,
                      QStringLiteral("GID %1 cannot be paused now").arg(gidOf(transfer)));
        return QJsonValue();
    }
    transfer->pause();
    return gidOf(transfer);
}

// Only a paused transfer is resumed. One that failed or still waits is passed over when all is
// set, and is an error when it was named.
QJsonValue RpcService::unpause(const QJsonArray &params, bool all, Error *error)
{
    if (all) {
        for (Transfer *transfer : m_list->transfers()) {
            if (transfer->state() == Transfer::State::Paused)
                transfer->resume();
        }
        return QStringLiteral("OK");
    }
    if (params.size() > 1) {
        *error = badParams(QStringLiteral("unpause takes a GID"));
        return QJsonValue();
    }
    Transfer *transfer = transferParam(params, error);
    if (!transfer)
        return QJsonValue();
    if (transfer->state() != Transfer::State::Paused) {
        *error = fail(JsonRpc::Failed,
                      QStringLiteral("GID %1 cannot be unpaused now").arg(gidOf(transfer)));
        return QJsonValue();
    }
    transfer->resume();
    return gidOf(transfer);
}

// Stops a download that is not done and drops its partial data; its status lives on in m_stopped
// under the same GID. One that is done is refused here, as that is what removeResult() is for.
QJsonValue RpcService::remove(const QJsonArray &params, Error *error)
{
    if (params.size() > 1) {
        *error = badParams(QStringLiteral("remove takes a GID"));
        return QJsonValue();
    }
    Transfer *transfer = transferParam(params, error);
    if (!transfer)
        return QJsonValue();
    if (transfer->isBusy() || transfer->isDone()) {
        *error = fail(JsonRpc::Failed,
                      QStringLiteral("GID %1 cannot be removed now").arg(gidOf(transfer)));
        return QJsonValue();
    }
    // Read now, because removed() takes the GID out of the maps before the list's remove() is
    // over.
    const QString gid = gidOf(transfer);
    QString why;
    // Done before the transfer leaves the list: if discarding fails, it is still there under its
    // GID and the caller can try again.
    if (!transfer->discardPartial(&why)) {
        *error = fail(JsonRpc::Failed, why);
        return QJsonValue();
    }
    // Kept as "removed" by removed(), which every removal goes through,
    // whatever state discarding left it in.
    m_removing = transfer;
    m_list->remove(transfer);
    // The mark holds for this one removal. If it stayed, a later transfer at the same address
    // could be taken for it.
    m_removing = nullptr;
    return gid;
}

// Forgets results, either kept ones of removed downloads or transfers in the list that are done.
// Unfinished transfers are left alone in both forms.
QJsonValue RpcService::removeResult(const QJsonArray &params, bool all, Error *error)
{
    if (all) {
        // Gathered first, since removing while walking the list would change it under the loop.
        QList<Transfer *> done;
        for (Transfer *transfer : m_list->transfers()) {
            if (transfer->isDone())
                done.append(transfer);
        }
        for (Transfer *transfer : done)
            m_list->remove(transfer);
        // Removing the done ones above added nothing here, because removed() keeps no status for
        // them unless m_removing points at them.
        m_stopped.clear();
        return QStringLiteral("OK");
    }
    if (params.size() != 1 || !params.first().isString()
        || !JsonRpc::isGid(params.first().toString())) {
        *error = badParams(QStringLiteral("removeDownloadResult takes a GID"));
        return QJsonValue();
    }
    const QString gid = params.first().toString().toLower();
    // A GID is either here or in the maps of live transfers, never in both, as removed() moves it
    // from one to the other.
    for (int i = 0; i < m_stopped.size(); ++i) {
        if (m_stopped.at(i).gid == gid) {
            m_stopped.remove(i);
            return QStringLiteral("OK");
        }
    }
    Transfer *transfer = transferOf(gid);
    // An unknown GID and one that is still running get the same error.
    if (!transfer || !transfer->isDone()) {
        *error = fail(JsonRpc::Failed,
                      QStringLiteral("Could not remove download result of GID %1").arg(gid));
        return QJsonValue();
    }
    m_list->remove(transfer);
    return QStringLiteral("OK");
}

QJsonValue RpcService::globalStat() const
{
    qint64 speed = 0;
    int active = 0;
    int waiting = 0;
    // Starts with the removed ones, to which the loop adds those complete or failed, so the number
    // agrees with the full length of tellStopped.
    int stopped = int(m_stopped.size());
    for (const Transfer *transfer : m_list->transfers()) {
        const QString status = statusName(transfer);
        // Only active transfers add to the speed, as in statusOf(), so the sum fits the speeds
        // reported one by one.
        if (status == QLatin1String("active")) {
            ++active;
            speed += transfer->rate();
        } else if (status == QLatin1String("waiting") || status == QLatin1String("paused")) {
            ++waiting;
        } else {
            ++stopped;
        }
    }
    return QJsonObject {
        { QStringLiteral("downloadSpeed"), number(speed) },
        { QStringLiteral("uploadSpeed"), QStringLiteral("0") },
        { QStringLiteral("numActive"), number(active) },
        { QStringLiteral("numWaiting"), number(waiting) },
        { QStringLiteral("numStopped"), number(stopped) },
        { QStringLiteral("numStoppedTotal"), number(stopped) },
    };
}

QJsonValue RpcService::globalOption() const
{
    const DownloadManager *manager = m_list->manager();
    QString why;
    // An empty dir cannot be refused, so why is not read.
    QJsonObject options { { QStringLiteral("dir"), directoryFor(QString(), &why) } };
    // Without a manager the answer holds "dir" alone.
    if (manager) {
        options.insert(QStringLiteral("max-overall-download-limit"), number(manager->rateLimit()));
        options.insert(QStringLiteral("max-concurrent-downloads"), number(manager->maxActive()));
        options.insert(QStringLiteral("max-connection-per-server"),
                       number(manager->connectionsPerFile()));
        // aria2 counts the first attempt as a try, while the manager counts only what follows it:
        // 4 retries are reported as "5".
        options.insert(QStringLiteral("max-tries"), number(manager->maxRetries() + 1));
    }
    return options;
}

QJsonValue RpcService::changeGlobalOption(const QJsonArray &params, Error *error)
{
    if (params.size() != 1 || !params.first().isObject()) {
        *error = badParams(QStringLiteral("changeGlobalOption takes an object of options"));
        return QJsonValue();
    }
    DownloadManager *manager = m_list->manager();
    const QJsonObject options = params.first().toObject();
    // All are checked before any applies.
    qint64 limit = -1;
    // Minus one means that the option was not given. For the limit that matters, as a parsed 0 is
    // a value to apply.
    qint64 concurrent = -1;
    for (auto it = options.begin(); it != options.end(); ++it) {
        // Empty when the value is no string, but the test right below returns before it is used.
        const QString value = it.value().toString();
        QString why;
        if (!it.value().isString()) {
            *error = badParams(QStringLiteral("option %1 is not a string").arg(it.key()));
            return QJsonValue();
        }
        if (it.key() == QLatin1String("max-overall-download-limit")) {
            if (!RateLimiter::parseRate(value, &limit, &why)) {
                *error = fail(JsonRpc::Failed, why);
                return QJsonValue();
            }
        } else if (it.key() == QLatin1String("max-concurrent-downloads")) {
            bool ok = false;
            concurrent = value.toLongLong(&ok);
            // ok is false for text that is no number and for one too large for 64 bits. "1" and
            // "100" pass, "0" and "101" do not; the later cast to int relies on this range.
            if (!ok || concurrent < 1 || concurrent > 100) {
                *error = fail(JsonRpc::Failed,
                              QStringLiteral("max-concurrent-downloads must be 1 to 100"));
                return QJsonValue();
            }
        } else {
            *error = fail(JsonRpc::Failed,
                          QStringLiteral("the option %1 is not supported").arg(it.key()));
            return QJsonValue();
        }
    }
    if (manager && limit >= 0)
        manager->setRateLimit(limit);
    if (manager && concurrent > 0) {
        // The new number is set before schedule() runs, so that the scheduling already goes by it.
        manager->setMaxActive(int(concurrent));
        manager->schedule();
    }
    return QStringLiteral("OK");
}

// Folds the transfer's states into aria2's words. Connecting, downloading and finishing are all
// "active", so moving between them is no change to a client. "removed" never comes from here;
// removed() writes it into the kept status.
QString RpcService::statusName(const Transfer *transfer)
{
    switch (transfer->state()) {
    case Transfer::State::Waiting:
        return QStringLiteral("waiting");
    case Transfer::State::Connecting:
    case Transfer::State::Downloading:
    case Transfer::State::Finishing:
        return QStringLiteral("active");
    case Transfer::State::Paused:
        return QStringLiteral("paused");
    case Transfer::State::Finished:
        return QStringLiteral("complete");
    case Transfer::State::Failed:
        return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

// The gid is handed in and not looked up, because removed() calls this when the transfer is no
// longer in m_gids.
QJsonObject RpcService::statusOf(const Transfer *transfer, const QString &gid) const
{
    // A negative total is reported as 0, so a client never sees a size below zero.
    const qint64 total = qMax(qint64(0), transfer->totalSize());
    const QString status = statusName(transfer);
    QString path = transfer->filePath();
    // Until the transfer has a file path, one is put together from its folder and name; if either
    // is missing, the path stays empty.
    if (path.isEmpty() && !transfer->directory().isEmpty() && !transfer->name().isEmpty())
        path = QDir(transfer->directory()).filePath(transfer->name());
    const auto *download = qobject_cast<const Download *>(transfer);
    // A transfer is always one file, with index "1". A user name and password in the URL are left
    // out of the "uri" shown to clients.
    QJsonObject file {
        { QStringLiteral("index"), QStringLiteral("1") },
        { QStringLiteral("path"), path },
        { QStringLiteral("length"), number(total) },
        { QStringLiteral("completedLength"), number(transfer->received()) },
        { QStringLiteral("selected"), QStringLiteral("true") },
        { QStringLiteral("uris"),
          QJsonArray {
              QJsonObject { { QStringLiteral("uri"),
                              QString::fromUtf8(transfer->url().toEncoded(QUrl::RemoveUserInfo)) },
                            { QStringLiteral("status"), QStringLiteral("used") } } } },
    };
    QJsonObject out {
        { QStringLiteral("gid"), gid },
        { QStringLiteral("status"), status },
        { QStringLiteral("totalLength"), number(total) },
        { QStringLiteral("completedLength"), number(transfer->received()) },
        { QStringLiteral("uploadLength"), QStringLiteral("0") },
        { QStringLiteral("downloadSpeed"),
          number(status == QLatin1String("active") ? transfer->rate() : 0) },
        { QStringLiteral("uploadSpeed"), QStringLiteral("0") },
        { QStringLiteral("connections"), number(download ? download->connectionCount() : 0) },
        { QStringLiteral("dir"), transfer->directory() },
        { QStringLiteral("files"), QJsonArray { file } },
    };
    // The two error members are present only for a failed transfer; asking for them by key
    // otherwise yields nothing.
    if (status == QLatin1String("error")) {
        out.insert(QStringLiteral("errorCode"), QStringLiteral("1"));
        out.insert(QStringLiteral("errorMessage"), StatusText::sentence(*transfer));
    }
    return out;
}

// Gives a transfer its GID once. It may be called any number of times and from any path that meets
// a transfer first; a known one keeps the GID it has.
void RpcService::track(Transfer *transfer)
{
    if (!transfer || m_gids.contains(transfer))
        return;
    QString gid = newGid();
    // Repeats until no transfer now in the list has this GID.
    while (m_byGid.contains(gid))
        gid = newGid();
    // The three maps are filled together here and emptied together in removed(); lookups in either
    // direction rely on that.
    m_gids.insert(transfer, gid);
    m_byGid.insert(gid, transfer);
    // Noted without telling anyone, so a new download is not announced until its status changes.
    m_lastStatus.insert(transfer, statusName(transfer));
}

void RpcService::changed(Transfer *transfer)
{
    // Makes sure that there is an entry to compare with. For a transfer first seen here the status
    // equals the one just noted, and nothing is told.
    track(transfer);
    const QString status = statusName(transfer);
    QString &last = m_lastStatus[transfer];
    // The signal may come for changes that leave the status word alone, such as connecting to
    // downloading; clients hear of it only when the word changes.
    if (status == last)
        return;
    // Stored before tell() emits, so that a change signalled meanwhile is compared with the new
    // status. "waiting" is stored as well but has no event of its own.
    last = status;
    const QString gid = gidOf(transfer);
    if (status == QLatin1String("active"))
        tell(QStringLiteral("aria2.onDownloadStart"), gid);
    else if (status == QLatin1String("paused"))
        tell(QStringLiteral("aria2.onDownloadPause"), gid);
    else if (status == QLatin1String("complete"))
        tell(QStringLiteral("aria2.onDownloadComplete"), gid);
    else if (status == QLatin1String("error"))
        tell(QStringLiteral("aria2.onDownloadError"), gid);
}

// Every removal ends up here, whoever asked for it. An unfinished transfer leaves a "removed"
// status and a stop event behind, also when it was not removed through this service.
void RpcService::removed(const QList<Transfer *> &transfers)
{
    for (Transfer *transfer : transfers) {
        // Gives an empty string for a transfer that was never tracked; there is then nothing to
        // keep or to tell.
        const QString gid = m_gids.take(transfer);
        m_lastStatus.remove(transfer);
        if (gid.isEmpty())
            continue;
        m_byGid.remove(gid);
        // A finished or failed one is a result the caller asked to forget.
        if (transfer->isDone() && transfer != m_removing)
            continue;
        // A copy of the values as they are now, since the transfer cannot be asked later.
        QJsonObject status = statusOf(transfer, gid);
        // statusOf() goes by the transfer's state, which need not show that it was removed, so the
        // members that would still describe a running download are overwritten.
        status.insert(QStringLiteral("status"), QStringLiteral("removed"));
        status.insert(QStringLiteral("downloadSpeed"), QStringLiteral("0"));
        status.insert(QStringLiteral("connections"), QStringLiteral("0"));
        m_stopped.append({ gid, status });
        // The 1001st entry pushes out the oldest one, whose GID is then no longer found.
        if (m_stopped.size() > MaxStopped)
            m_stopped.removeFirst();
        // Told after the status is stored, so a client that asks about the GID at once gets its
        // answer.
        tell(QStringLiteral("aria2.onDownloadStop"), gid);
    }
}

// Builds the message once, with a single object {"gid": ...} as its parameters, and emits it as
// text; the server passes the same bytes on to each WebSocket that gave the secret.
void RpcService::tell(const QString &event, const QString &gid)
{
    const QJsonObject message =
        JsonRpc::notification(event, QJsonArray { QJsonObject { { QStringLiteral("gid"), gid } } });
    Q_EMIT notify(QJsonDocument(message).toJson(QJsonDocument::Compact));
}
