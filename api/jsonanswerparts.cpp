#include "jsonanswerparts.h"

#include "basederedocorenodecommand.h"
#include "jsonsamplewriter.h"

#include <QJsonDocument>

namespace {

// One per HTTP connection thread while a request runs; a thread never serves two at once.
thread_local JsonAnswerParts* t_parts = nullptr;

// "key":value as QJsonDocument writes it inside a compact object.
QByteArray compactMember(const QString& key, const QJsonValue& value)
{
    const QByteArray object = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
    return object.mid(1, object.size() - 2);
}

} // namespace

JsonAnswerParts::Scope::Scope(JsonAnswerParts& parts) : m_previous(t_parts)
{
    t_parts = &parts;
}

JsonAnswerParts::Scope::~Scope()
{
    t_parts = m_previous;
}

void JsonAnswerParts::put(QJsonObject& answer, const QString& key, QVector<QVector<float>> channelWise)
{
    if (!t_parts) {
        answer[key] = BaseDeredoCoreNodeCommand::channelWiseToJson(channelWise);
        return;
    }
    t_parts->m_channelWise.insert(key, std::move(channelWise));
    answer[key] = QJsonValue(); // the place the samples are written to
}

QByteArray JsonAnswerParts::toCompactJson(const QJsonObject& answer) const
{
    if (m_channelWise.isEmpty())
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    int samples = 0;
    for (const QVector<QVector<float>>& channelWise : m_channelWise)
        for (const QVector<float>& channel : channelWise)
            samples += channel.size() + 1;
    QByteArray out;
    // Room for every sample at its longest: the writer never grows the array as it goes.
    out.reserve(samples * (JsonSampleWriter::maxSampleLength + 1) + 256);
    out.append('{');
    // Members in the object's own order (QJsonObject keeps its keys sorted), so the text is the
    // one QJsonDocument would write for the same answer.
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it) {
        if (out.size() > 1)
            out.append(',');
        const auto part = m_channelWise.constFind(it.key());
        if (part == m_channelWise.constEnd() || !it.value().isNull()) {
            out.append(compactMember(it.key(), it.value()));
            continue;
        }
        QByteArray key = compactMember(it.key(), QJsonValue());
        key.chop(4); // "null"
        out.append(key);
        JsonSampleWriter::appendChannelWise(out, part.value());
    }
    out.append('}');
    return out;
}
