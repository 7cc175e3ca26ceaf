// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Replaying operations against a table and its reference model, and
// shrinking a failing sequence to a short one that still fails.

#ifndef TABLEMODEL_REPLAY_H
#define TABLEMODEL_REPLAY_H

#include "operations.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace RandomOps {

// What a run went through; a fixed-seed run that never got here would
// prove little.
struct Coverage
{
    int emissions = 0;
    int refusals = 0;
    int traceLines = 0;
    int maxRows = 0;
    int stepsWithKeysOffRows = 0; // map keys no longer follow the row indices
};

// Builds the table, applies ops to it and to the model and compares after
// every step. Returns the index of the first step that differs, or -1; the
// calls made, the difference and what the run went through are reported
// where asked for.
int replay(const Construction &construction, const std::vector<Op> &ops,
           QStringList *calls = nullptr, QString *difference = nullptr,
           Coverage *coverage = nullptr);

// Drops chunks of operations as long as the sequence keeps failing; returns
// the shortest failing sequence found.
std::vector<Op> shrink(const Construction &construction, std::vector<Op> ops);

// The constructor call a report shows for the construction.
QString constructionText(const Construction &construction);

} // namespace RandomOps

#endif // TABLEMODEL_REPLAY_H
