// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef BENCHSTATS_H
#define BENCHSTATS_H

#include <algorithm>
#include <cstddef>
#include <vector>

// The median of the figures of several runs: the middle one, or the mean of
// the middle two; 0 for none. Shared by the benchmarks.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

#endif // BENCHSTATS_H
