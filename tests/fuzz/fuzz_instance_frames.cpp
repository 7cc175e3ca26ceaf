// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// InstanceProtocol::FrameReader and strings(), fed what a peer of the open
// window's socket sends, in pieces of the sizes its first byte picks.
// Rules: the reader never holds a whole frame's worth after taking what is
// whole, nothing once it refused, and stays refused; every frame of this
// version whose payload reads as strings is those strings framed again,
// byte for byte; and the bytes it was cut from are what it gives back.

#include "fuzzcheck.h"
#include "instanceprotocol.h"

using namespace InstanceProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray input = FuzzCheck::bytes(data + 1, size - 1);

    FrameReader reader;
    QByteArray taken; // the bytes of the frames taken so far
    bool refused = false;
    for (int at = 0; at < input.size(); at += piece) {
        reader.append(input.mid(at, piece));
        for (;;) {
            Frame frame;
            const FrameReader::Result result = reader.take(&frame);
            if (result == FrameReader::Result::NeedMore)
                break;
            if (result == FrameReader::Result::Bad) {
                FUZZ_CHECK(reader.buffered() == 0, "a refusing reader holds bytes");
                FUZZ_CHECK(!reader.error().isEmpty(), "refused without a reason");
                refused = true;
                break;
            }
            FUZZ_CHECK(!refused, "a frame after a refusal");
            FUZZ_CHECK(frame.payload.size() <= MaxPayload,
                       "a payload of " + QByteArray::number(frame.payload.size()));
            const int length = HeadSize + int(frame.payload.size());
            const QByteArray original = input.mid(int(taken.size()), length);
            FUZZ_CHECK(original.mid(HeadSize) == frame.payload, "the payload is not what came");
            taken += original;
            QStringList fields;
            if (frame.version == Version && strings(frame.payload, &fields)) {
                FUZZ_CHECK(InstanceProtocol::frame(frame.type, fields) == original,
                           FuzzCheck::quoted(original) + " framed again differs");
            }
        }
        FUZZ_CHECK(reader.buffered() < HeadSize + MaxPayload,
                   "holds " + QByteArray::number(reader.buffered()) + " bytes");
        if (refused)
            break;
    }
    return 0;
}
