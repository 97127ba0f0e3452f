#pragma once

#include <QByteArray>
#include <QString>

// Maps the decoded path of a request to a file that may be served: one inside the web folder
// after every symbolic link is resolved, or one under the single allowed Qt resource prefix.
// "..", back-slashes, NUL bytes, drive letters and absolute paths are refused before anything
// touches the file system.
class HttpStaticFiles
{
public:
    // resourcePrefix like ":/web/"; empty allows no resources.
    explicit HttpStaticFiles(const QString& webFolder, const QString& resourcePrefix = QString());

    // The file to serve for a request path ("/" means "/index.html"), or an empty string.
    QString resolve(const QByteArray& decodedPath) const;

    QString webFolder() const { return m_webFolder; }

private:
    QString m_webFolder; // canonical, without a trailing slash; empty when it does not exist
    QString m_resourcePrefix;
};
