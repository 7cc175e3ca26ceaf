// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RESUMEDECISION_H
#define RESUMEDECISION_H

#include "transferstatus.h"

#include <QByteArray>
#include <QString>

// What to do with a successful response (2xx), or with a 416 to a ranged
// request, given what the .part already holds: append, start over, ask
// again from byte 0, or take the .part as complete. Plain values in, plain
// values out, so that each rule can be checked without a network.
namespace ResumeDecision {

// What the request asked for.
struct Request
{
    qint64 offset = 0; // the Range start sent (0: no Range)
    QByteArray validator; // the ETag or Last-Modified the .part was written under
    qint64 expected = -1; // the total recorded for the .part, or -1
};

// What the server answered.
struct Response
{
    int status = 200;
    QByteArray contentRange; // the raw Content-Range value
    QByteArray validator; // HttpResponse::validator() of this response
    qint64 contentLength = -1; // the stated body length, or -1
};

enum class Action {
    Write, // the body is the file from its first byte (a 200, or a 206 of all of it)
    Append, // the body continues the .part where it ends
    StartOver, // the body is the whole file: the .part is emptied first
    Restart, // the body is of no use: empty the .part and ask again from byte 0
    Complete, // the .part already holds the whole file
    Fail, // the server cannot send this file; asking again will not help
};

struct Decision
{
    Action action = Action::Fail;
    qint64 total = -1; // the whole file's size as the response states it, or -1
    QByteArray validator; // what later requests for this file are to send
    // What the row adds to "Downloading"/"Finished" (note, resumedAt), e.g.
    // where it resumed.
    TransferStatus note;
    QString reason; // why, for Restart and Fail
};

Decision decide(const Request &request, const Response &response);

} // namespace ResumeDecision

#endif // RESUMEDECISION_H
