// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "replay.h"

namespace RandomOps {

// Shortens a failing sequence by replaying it with one chunk left out and keeping what still
// fails, cut off after the failing step. Chunks halve from half the length down to one operation;
// a passing candidate moves on to the next chunk, and 4000 replays bound the work.
std::vector<Op> shrink(const Construction &construction, std::vector<Op> ops)
{
    int budget = 4000;
    for (size_t chunk = qMax<size_t>(1, ops.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
        for (size_t start = 0; start + chunk < ops.size() && budget > 0;) {
            std::vector<Op> candidate(ops.begin(), ops.begin() + long(start));
            candidate.insert(candidate.end(), ops.begin() + long(start + chunk), ops.end());
            --budget;
            const int failed = replay(construction, candidate);
            if (failed >= 0)
                ops.assign(candidate.begin(), candidate.begin() + failed + 1);
            else
                start += chunk;
        }
        if (chunk == 1)
            break;
    }
    return ops;
}

} // namespace RandomOps
