// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partrecord.h"

#include "filenames.h"
#include "partattributes.h"
#include "partfile.h"
#include "statefile.h"
#include "transferrequest.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Finds the .part an earlier run left for a URL and keeps its description in two places, the state
// file and an attribute of the .part itself. adoptSaved() tries the state file's records first and
// falls back to adoptByAttribute(); either one fills the caller's Resume only when it returns
// true. record() writes both copies, while forget() removes the state file's one. The two flags
// tie the calls together: while either is set, adoptSaved() finds nothing, and without m_recorded
// forget() does nothing.
bool PartRecord::adoptSaved(StateFile *state, const QUrl &url, const QDir &dir,
                            const QString &fileName, Resume *found)
{
    // Only once, and not for a .part this run wrote itself.
    if (m_adopted || m_recorded)
        return false;
    // Made absolute because record() stores absolute paths and the two are compared as plain text.
    // Empty while the name is not known yet, which lets a record of any name match.
    const QString ownPart = fileName.isEmpty()
        ? QString()
        : QFileInfo(dir.filePath(fileName + suffix())).absoluteFilePath();
    const QList<StateFile::Part> records =
        state ? state->partsFor(url, dir.absolutePath()) : QList<StateFile::Part>();
    for (const StateFile::Part &saved : records) {
        // A row brought back from the saved list knows its file already.
        if (!ownPart.isEmpty() && saved.partPath != ownPart)
            continue;
        const QFileInfo info(saved.partPath);
        // The link test comes first because QFileInfo follows links, so isFile() alone would
        // accept a link to a plain file.
        if (PartFile::isLink(saved.partPath) || !info.isFile()) {
            // Gone, or replaced by something that is not ours.
            state->removePart(saved.partPath);
            continue;
        }
        QString name = info.fileName();
        // The final name is the .part's name without its suffix: "disk.iso.part" loses 5
        // characters and becomes "disk.iso".
        name.chop(suffix().size());
        found->fileName = name;
        found->validator = saved.validator;
        found->total = saved.total;
        found->segments.clear();
        SegmentPlan::decode(saved.segments, saved.total, &found->segments);
        found->checksum = saved.checksum;
        m_adopted = true;
        m_recorded = true;
        return true;
    }
    // No record, or a lost state file: the .part may still say what it is.
    const QString fromUrl = FileNames::fromUrl(url);
    if (!fileName.isEmpty())
        return adoptByAttribute(url, dir, fileName, found);
    // The name comes from the URL here, so it is sanitized before it becomes part of a path in
    // dir.
    if (!fromUrl.isEmpty())
        return adoptByAttribute(url, dir, FileNames::sanitize(fromUrl), found);
    return false;
}

bool PartRecord::adoptByAttribute(const QUrl &url, const QDir &dir, const QString &name,
                                  Resume *found)
{
    // record() writes the attribute for HTTP URLs only, so there is nothing to look for with
    // others.
    if (!isHttpUrl(url))
        return false;
    const QString path = dir.filePath(name + suffix());
    PartAttributes::Resume resume;
    if (PartFile::isLink(path) || !QFileInfo(path).isFile()
        || !PartAttributes::decodeResume(PartFile::attribute(path, PartAttributes::ResumeName),
                                         &resume)
        || !PartAttributes::matches(resume, url))
        return false;
    found->fileName = name;
    found->validator = resume.validator;
    found->total = resume.total;
    found->segments.clear();
    SegmentPlan::decode(resume.segments, resume.total, &found->segments);
    // The attribute carries no checksum, so one left in found from elsewhere must not pass for
    // this file's.
    found->checksum.clear();
    // m_recorded stays false: the state file has no entry from this path until record() writes
    // one.
    m_adopted = true;
    return true;
}

void PartRecord::record(StateFile *state, PartFile *part, const QUrl &url, const QString &partPath,
                        const Resume &resume)
{
    const QByteArray segments = SegmentPlan::encode(resume.segments);
    if (isHttpUrl(url))
        part->setAttribute(
            PartAttributes::ResumeName,
            PartAttributes::encodeResume(url, resume.validator, resume.total, segments));
    // This run's own .part from now on, recorded or not.
    m_recorded = true;
    if (!state || !isHttpUrl(url))
        return;
    StateFile::Part saved;
    // The absolute path identifies the entry; forget() builds it the same way to remove it.
    saved.partPath = QFileInfo(partPath).absoluteFilePath();
    saved.url = url;
    saved.validator = resume.validator;
    saved.total = resume.total;
    saved.segments = segments;
    saved.checksum = resume.checksum;
    state->putPart(saved);
}

void PartRecord::forget(StateFile *state, const QString &partPath)
{
    if (!state || !m_recorded || partPath.isEmpty())
        return;
    state->removePart(QFileInfo(partPath).absoluteFilePath());
    m_recorded = false;
}
