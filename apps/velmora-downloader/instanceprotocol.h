// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef INSTANCEPROTOCOL_H
#define INSTANCEPROTOCOL_H

#include <QByteArray>
#include <QString>
#include <QStringList>

/*
 * What a second start of the program and the running window say to each
 * other over the user's local socket (see SingleInstance).
 *
 * A frame is a 10-byte head and a payload:
 *   "VMDL"           4 bytes, so that anything else on the socket is told
 *                    apart at once
 *   version          1 byte, Version
 *   type             1 byte, Type
 *   payload length   4 bytes, big-endian, at most MaxPayload
 * A payload is a list of strings, each a 4-byte big-endian length and that
 * many bytes of UTF-8.
 *
 * The second start sends Hello [folder], then Urls [url, ...] as often as
 * its URLs need (each frame at most MaxPayload), then End []. The window
 * answers Hello with Refused [why, its folder] when it will not take them,
 * and End with Taken [count, its process id]. Refused's why is "folder"
 * (the folders differ) or "version" (a frame of another version came).
 *
 * Both ends read through FrameReader, which holds at most one frame's head
 * and payload and refuses a head that announces more, before the payload
 * comes: a peer that sends garbage or too much costs a few bytes.
 */
namespace InstanceProtocol {

constexpr quint8 Version = 1;
constexpr int HeadSize = 10;
// Enough for a few thousand URLs a frame; a longer list takes more frames.
constexpr int MaxPayload = 256 * 1024;

enum class Type : quint8 {
    Hello = 'H',
    Urls = 'U',
    End = 'E',
    Taken = 'T',
    Refused = 'R',
};

struct Frame
{
    quint8 version = Version;
    Type type = Type::End;
    QByteArray payload;
};

// The frame of that type with those strings as its payload; empty if they
// do not fit into MaxPayload.
QByteArray frame(Type type, const QStringList &strings = QStringList());

// The strings of a payload. False when the lengths do not add up to the
// payload exactly or a string is not valid UTF-8.
bool strings(const QByteArray &payload, QStringList *out);

// The bytes one string takes in a payload.
inline int encodedSize(const QString &string)
{
    return 4 + int(string.toUtf8().size());
}

class FrameReader
{
public:
    enum class Result {
        NeedMore, // no whole frame yet
        Frame, // one was taken; there may be more
        Bad, // not this protocol, or too long; see error(). Stays so.
    };

    // Takes bytes as they come, in pieces of any size.
    void append(const QByteArray &data);
    // The next whole frame, if there is one. A frame of another version is
    // still returned (with its version) when its head is sound, so that the
    // reader can answer it.
    Result take(Frame *frame);
    QString error() const { return m_error; }
    // Bytes held, of a frame not yet whole.
    int buffered() const { return int(m_buffer.size()); }

private:
    // False (and Bad from then on) when what has come of the next frame's
    // head already rules it out.
    bool judgeHead();
    bool fail(const QString &error);

    QByteArray m_buffer;
    QString m_error;
    bool m_bad = false;
};

} // namespace InstanceProtocol

#endif // INSTANCEPROTOCOL_H
