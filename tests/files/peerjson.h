#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs an independent reader of our files (MNE through mne_read.py, EDFlib through edflibcheck)
// and returns the JSON object it prints; on a hang, a crash or output that is not an object,
// *failure says what went wrong and the result is empty.
inline QJsonObject runPeerJson(const QString& program, const QStringList& args, QString* failure)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        *failure = program + QStringLiteral(" did not finish");
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    if (!doc.isObject())
        *failure = QStringLiteral("%1 %2: exit %3, %4 / %5")
                       .arg(program, args.join(' '))
                       .arg(p.exitCode())
                       .arg(QString::fromUtf8(out.left(300)),
                            QString::fromUtf8(p.readAllStandardError().right(600)));
    return doc.object();
}
