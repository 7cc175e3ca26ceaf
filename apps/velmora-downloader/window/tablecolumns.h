// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TABLECOLUMNS_H
#define TABLECOLUMNS_H

// MyQDownloadTable's columns, by the fixed numbers every method of the table
// uses; the window's one list of them. (The tests keep their own, in
// tests/support/tabletestsupport.h: a test that took its numbers from here
// would agree with a mistake made here.)
namespace TableColumn {
enum : int {
    Operation = 0,
    Name = 1,
    Size = 2,
    Progress = 3,
    Rate = 4,
    Status = 5,
    Count = 6,
};
} // namespace TableColumn

#endif // TABLECOLUMNS_H
