// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PARTRECORD_H
#define PARTRECORD_H

#include "segmentplan.h"

#include <QByteArray>
#include <QString>

class PartFile;
class QDir;
class QUrl;
class StateFile;

/*
 * What a later run needs to continue a download's .part: the record in the
 * state file and, where the file system keeps attributes, the same on the
 * file itself, so that a lost state file does not orphan it. It knows
 * whether the .part came from an earlier run (adopted) and whether it is
 * this run's own (recorded): neither is looked for again.
 */
class PartRecord
{
public:
    // What is known of a .part: the file it becomes, the version of the
    // file it holds, its size, the ranges several connections hold, and
    // the checksum it must have (empty: none given).
    struct Resume
    {
        QString fileName;
        QByteArray validator;
        qint64 total = -1;
        SegmentPlan::Segments segments;
        QString checksum;
    };

    static QString suffix() { return QStringLiteral(".part"); }

    // Looks, once, for a .part of url that an earlier run left in dir: the
    // state file's record (of fileName's .part only, where the name is
    // known already), else what the .part says of itself.
    bool adoptSaved(StateFile *state, const QUrl &url, const QDir &dir, const QString &fileName,
                    Resume *found);
    // Takes over name's .part in dir if its attribute says it holds url.
    bool adoptByAttribute(const QUrl &url, const QDir &dir, const QString &name, Resume *found);
    // Records part, at partPath, as holding what resume says.
    void record(StateFile *state, PartFile *part, const QUrl &url, const QString &partPath,
                const Resume &resume);
    // Drops the record of this run's own .part.
    void forget(StateFile *state, const QString &partPath);

    bool isAdopted() const { return m_adopted; }
    bool isRecorded() const { return m_recorded; }
    // The .part is not (or no longer) the one a record describes: it was
    // completed or deleted elsewhere, or starts again.
    void disown()
    {
        m_adopted = false;
        m_recorded = false;
    }
    void setAdopted(bool adopted) { m_adopted = adopted; }

private:
    bool m_adopted = false;
    bool m_recorded = false;
};

#endif // PARTRECORD_H
