// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "generator.h"

namespace RandomOps {

Scenario scenario(quint64 seed, int steps)
{
    Generator generator(seed);
    Scenario s;
    // Most runs start as the application does; some start from the
    // three-argument constructor, with rows that have no cells and with
    // fewer or more columns than the table uses.
    const int profile = generator.below(6);
    if (profile == 0) {
        static const int columns[] = { 0, 1, 3, 5, 6, 6, 7, 8 };
        s.construction = { false, generator.below(5), columns[generator.below(8)] };
    }
    generator.setBehindTheBack(profile <= 2);
    for (int i = 0; i < steps; ++i)
        s.ops.push_back(generator.next());
    return s;
}

} // namespace RandomOps
