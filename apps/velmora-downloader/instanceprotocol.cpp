// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "instanceprotocol.h"

#include <QCoreApplication>
#include <QtEndian>

namespace InstanceProtocol {

namespace {
const char Magic[4] = { 'V', 'M', 'D', 'L' };

void appendLength(QByteArray *out, quint32 length)
{
    uchar bytes[4];
    qToBigEndian(length, bytes);
    out->append(reinterpret_cast<const char *>(bytes), 4);
}

quint32 lengthAt(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(data.constData() + offset));
}

bool knownType(quint8 type)
{
    switch (Type(type)) {
    case Type::Hello:
    case Type::Urls:
    case Type::End:
    case Type::Taken:
    case Type::Refused:
        return true;
    }
    return false;
}
} // namespace

QByteArray frame(Type type, const QStringList &strings)
{
    QByteArray payload;
    for (const QString &string : strings) {
        const QByteArray utf8 = string.toUtf8();
        if (payload.size() + 4 + utf8.size() > MaxPayload)
            return QByteArray();
        appendLength(&payload, quint32(utf8.size()));
        payload += utf8;
    }
    QByteArray out(Magic, 4);
    out += char(Version);
    out += char(type);
    appendLength(&out, quint32(payload.size()));
    return out + payload;
}

bool strings(const QByteArray &payload, QStringList *out)
{
    QStringList result;
    int at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 4)
            return false;
        const quint32 length = lengthAt(payload, at);
        at += 4;
        if (length > quint32(payload.size() - at))
            return false;
        const QByteArray utf8 = payload.mid(at, int(length));
        at += int(length);
        // Qt puts U+FFFD in for what is not UTF-8 and says nothing: a
        // string that does not come back the same was not UTF-8. (With its
        // size given: Qt 5 ends a QByteArray's text at a NUL.)
        const QString string = QString::fromUtf8(utf8.constData(), int(utf8.size()));
        if (string.toUtf8() != utf8)
            return false;
        result << string;
    }
    *out = result;
    return true;
}

void FrameReader::append(const QByteArray &data)
{
    if (m_bad)
        return;
    m_buffer += data;
    // The head is judged as soon as its bytes come, so that a frame that
    // would be too long is refused before its payload is held.
    judgeHead();
}

bool FrameReader::judgeHead()
{
    if (m_bad)
        return false;
    const int magicBytes = qMin(4, int(m_buffer.size()));
    if (m_buffer.left(magicBytes) != QByteArray(Magic, magicBytes))
        return fail(QCoreApplication::translate("InstanceProtocol",
                                                "not a velmora-downloader message"));
    if (m_buffer.size() < HeadSize)
        return true;
    const quint8 version = quint8(m_buffer.at(4));
    const quint8 type = quint8(m_buffer.at(5));
    const quint32 length = lengthAt(m_buffer, 6);
    if (length > quint32(MaxPayload))
        return fail(QCoreApplication::translate("InstanceProtocol",
                                                "a message of %1 bytes, more than the %2 allowed")
                        .arg(length)
                        .arg(MaxPayload));
    // A frame of another version is passed on as it is (the reader answers
    // it); of this version, only the types it knows.
    if (version == Version && !knownType(type))
        return fail(QCoreApplication::translate("InstanceProtocol", "a message of unknown type %1")
                        .arg(type));
    return true;
}

FrameReader::Result FrameReader::take(Frame *frame)
{
    if (!judgeHead())
        return Result::Bad;
    if (m_buffer.size() < HeadSize)
        return Result::NeedMore;
    const quint32 length = lengthAt(m_buffer, 6);
    if (quint32(m_buffer.size() - HeadSize) < length)
        return Result::NeedMore;
    frame->version = quint8(m_buffer.at(4));
    frame->type = Type(quint8(m_buffer.at(5)));
    frame->payload = m_buffer.mid(HeadSize, int(length));
    m_buffer.remove(0, HeadSize + int(length));
    // The next frame's head, if some of it came along.
    judgeHead();
    return Result::Frame;
}

bool FrameReader::fail(const QString &error)
{
    m_bad = true;
    m_error = error;
    m_buffer.clear();
    m_buffer.squeeze();
    return false;
}

} // namespace InstanceProtocol
