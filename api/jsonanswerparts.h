#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

// Sample arrays of one HTTP answer that are written as JSON text only when the answer is sent.
//
// Commands fill a QJsonObject, and a QJsonArray of ten seconds of samples costs milliseconds to
// build and serialise. While an HTTP request that will be answered in compact JSON runs, its
// thread has a JsonAnswerParts in scope: a command with channel-wise samples hands them over with
// put() and leaves a null under its key; the sender calls toCompactJson() and the samples are
// written (JsonSampleWriter) where that null stands. With no scope (WebSocket messages, the
// console, "pretty" answers) put() builds the QJsonArray as always. Either way the client gets
// the same bytes.
class JsonAnswerParts
{
public:
    // Makes `parts` the current thread's collector for its lifetime.
    class Scope
    {
    public:
        explicit Scope(JsonAnswerParts& parts);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonAnswerParts* m_previous;
    };

    // Puts channel-wise samples under key of a top-level answer object.
    static void put(QJsonObject& answer, const QString& key, QVector<QVector<float>> channelWise);

    bool isEmpty() const { return m_channelWise.isEmpty(); }
    // The answer in compact JSON, each part in its key's place (a part whose key the answer no
    // longer has, or has replaced by another value, is left out).
    QByteArray toCompactJson(const QJsonObject& answer) const;

private:
    QMap<QString, QVector<QVector<float>>> m_channelWise;
};
