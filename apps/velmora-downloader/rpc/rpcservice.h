// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RPCSERVICE_H
#define RPCSERVICE_H

#include "jsonrpc.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

class Transfer;
class TransferList;

/*
 * aria2's methods over a TransferList: what a remote call asks for, done
 * to the list every front end shows, and the list's changes told as
 * aria2's notifications. No network: RpcServer hands it the bodies that
 * came, and sends what it answers.
 *
 * Every download of the list has a GID (16 hex digits) while the service
 * runs, made when the service first sees it. One that goes out of the list
 * unfinished is kept as "removed" for tellStopped, until
 * removeDownloadResult forgets it.
 *
 * Every call needs the secret as its first parameter ("token:SECRET"),
 * but system.listMethods and system.listNotifications, which say nothing
 * of the downloads (as in aria2). There is no service without a secret.
 */
class RpcService : public QObject
{
    Q_OBJECT

public:
    // list (and its manager) must outlive the service; secret is not empty.
    RpcService(TransferList *list, const QByteArray &secret, QObject *parent = nullptr);
    ~RpcService() override;

    // What getVersion says; the application's version unless set.
    void setVersion(const QString &version) { m_version = version; }

    // The answer to a request body, as JSON text; empty when nothing is to
    // be answered (the body held notifications alone). *authorized, when
    // given, becomes true if a call carried the right secret.
    QByteArray handle(const QByteArray &body, bool *authorized = nullptr);

    // The GID of a transfer of the list, or empty.
    QString gidOf(const Transfer *transfer) const { return m_gids.value(transfer); }
    Transfer *transferOf(const QString &gid) const { return m_byGid.value(gid.toLower()); }

    // The methods this service answers, and its notifications.
    static QStringList methods();
    static QStringList notifications();

Q_SIGNALS:
    // A notification (JSON text) for every client that gave the secret.
    void notify(const QByteArray &message);
    // aria2.shutdown or aria2.forceShutdown was called; answered first.
    void shutdownRequested();

private:
    QJsonObject answer(const JsonRpc::Call &call, bool *authorized);
    QJsonValue dispatch(const QString &method, QJsonArray params, bool allowMulticall,
                        JsonRpc::Error *error, bool *authorized);
    QJsonValue run(const QString &method, const QJsonArray &params, JsonRpc::Error *error);

    QJsonValue addUri(const QJsonArray &params, JsonRpc::Error *error);
    QJsonValue tellStatus(const QJsonArray &params, JsonRpc::Error *error);
    QJsonValue tellList(const QString &which, const QJsonArray &params, JsonRpc::Error *error);
    QJsonValue pause(const QJsonArray &params, bool all, JsonRpc::Error *error);
    QJsonValue unpause(const QJsonArray &params, bool all, JsonRpc::Error *error);
    QJsonValue remove(const QJsonArray &params, JsonRpc::Error *error);
    QJsonValue removeResult(const QJsonArray &params, bool all, JsonRpc::Error *error);
    QJsonValue globalStat() const;
    QJsonValue globalOption() const;
    QJsonValue changeGlobalOption(const QJsonArray &params, JsonRpc::Error *error);
    QJsonValue multicall(const QJsonArray &params, JsonRpc::Error *error, bool *authorized);

    // The folder a "dir" option names, made if need be: the output folder
    // or one inside it, reached through no link. Empty, with *error, else.
    QString directoryFor(const QString &dir, QString *error) const;
    Transfer *transferParam(const QJsonArray &params, JsonRpc::Error *error) const;

    void track(Transfer *transfer);
    void changed(Transfer *transfer);
    void removed(const QList<Transfer *> &transfers);
    QJsonObject statusOf(const Transfer *transfer, const QString &gid) const;
    static QString statusName(const Transfer *transfer);
    void tell(const QString &event, const QString &gid);

    struct Stopped
    {
        QString gid;
        QJsonObject status;
    };

    TransferList *m_list;
    QByteArray m_secret;
    QString m_version;
    QString m_sessionId;
    QHash<const Transfer *, QString> m_gids;
    QHash<QString, Transfer *> m_byGid;
    QHash<const Transfer *, QString> m_lastStatus;
    QVector<Stopped> m_stopped; // gone from the list unfinished, oldest first
    const Transfer *m_removing = nullptr; // by aria2.remove, now
};

#endif // RPCSERVICE_H
