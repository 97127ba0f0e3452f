#pragma once

#include <QList>
#include <QString>

class HTWSCommand;
class HTWSCommandCategory;
class HTWSServer;

// Generates the HTML API reference from a template: every category of the server as a numbered
// heading with its description, followed by its commands as <cmd> elements that the template's
// scripts turn into live examples. Placeholders: <commands/>, $version, $port, $Arguments,
// $Returns, $Usage and $or.
class APIReferenceBuilder
{
public:
    APIReferenceBuilder(const QString& templatePath, const HTWSServer* server);

    // The page; built on the first call and kept by this builder.
    QString build();

private:
    void renderCategory(const HTWSCommandCategory* category, int level, int number, QString& body);
    static QString renderCommand(const HTWSCommand* command);

    QString m_templatePath;
    const HTWSServer* m_server;
    QList<HTWSCommand*> m_pending;
    QString m_page;
    bool m_built = false;
};
