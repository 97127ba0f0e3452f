#pragma once

#include <QString>

#include <cstdio>

class DumpSource;

// Prints a DumpSource to a stream as CSV (a "time" column, then one column per signal; a name
// with a comma or quote is quoted) or as one JSON object {"rate", "channels", "time", "data"}
// (data: one array per channel). Reads and prints in pieces of a fixed size: memory does not
// grow with the length of the range.
class SampleTable
{
public:
    static constexpr int ValuesPerChunk = 1 << 20;

    // False with *error when the source cannot be read or the stream refuses the output.
    static bool print(DumpSource& source, bool json, std::FILE* stream, QString* error);
};
