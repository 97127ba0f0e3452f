#pragma once

#include <QString>

// Paths that other programs name through the API (record files, add-on content) and that must
// stay inside one folder: a relative path of plain names (no "..", no separators inside a name,
// no drive or absolute path), which after canonicalisation, symbolic links followed, still lies
// inside the folder's own canonical path.
class ContainedPath
{
public:
    // One path component: not empty, no "/" or "\", no "..", no ":" and no control characters.
    static bool isPlainName(const QString& name);

    // The absolute path of relative (components separated by "/") inside folder, or empty with
    // a reason in error. The folder must exist. Existing parts of the path, the file itself
    // included, must resolve inside the folder; a symbolic link that leads outside it, or
    // nowhere, is refused, so a later write cannot follow it out.
    static QString resolve(const QString& folder, const QString& relative, QString* error = nullptr);
};
