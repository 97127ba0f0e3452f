/*
 * Each operator<< forwards its single value to GlobalConsole::writeLine as a separate untyped line
 * and returns the same writer. Chained values therefore become separate lines: ntDebug() << "x" <<
 * 5 logs "x" and then "5".
 */
#include "infra/console/globalconsolewriter.h"

#include "infra/console/globalconsole.h"

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(char value) const
{
    // The char is read as Latin-1, giving a line of one character.
    GlobalConsole::writeLine(QString(QChar::fromLatin1(value)));
    return *this;
}

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(short value) const
{
    GlobalConsole::writeLine(QString::number(value));
    return *this;
}

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(int value) const
{
    GlobalConsole::writeLine(QString::number(value));
    return *this;
}

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(float value) const
{
    GlobalConsole::writeLine(QString::number(double(value)));
    return *this;
}

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(double value) const
{
    GlobalConsole::writeLine(QString::number(value));
    return *this;
}

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(const char* value) const
{
    // A null pointer logs an empty line instead of being read.
    GlobalConsole::writeLine(QString::fromUtf8(value ? value : ""));
    return *this;
}

const GlobalConsoleWriter& GlobalConsoleWriter::operator<<(const QString& value) const
{
    GlobalConsole::writeLine(value);
    return *this;
}

GlobalConsoleWriter ntDebug()
{
    return GlobalConsoleWriter();
}
