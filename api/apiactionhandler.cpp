/*
 * Answers every request with the one reference page built at construction, sent as UTF-8 HTML with
 * its byte length as Content-Length.
 */
#include "apiactionhandler.h"

#include "api/http/httpresponse.h"
#include "apireferencebuilder.h"

APIActionHandler::APIActionHandler(const QString& templatePath, const HTWSServer* server, QObject* parent)
    : RawActionHandler(QStringLiteral("api"), parent),
      m_page(APIReferenceBuilder(templatePath, server).build().toUtf8())
{
}

bool APIActionHandler::action(QMap<QString, QString>&, QByteArray&, HttpResponse& response)
{
    response.setHeader("Content-Type", "text/html; charset=UTF-8");
    // m_page is already UTF-8 bytes, so size() is the byte count the header needs.
    response.setHeader("Content-Length", m_page.size());
    response.write(m_page, true);
    return true;
}
