#pragma once

#include <QByteArray>
#include <QVector>

// A deliberately plain EDF/BDF byte builder, written from the published layout independently
// of the application's file layer, to make the "files from other software" the reader must
// handle: any flavour, record duration, sample counts, record count text and annotation bytes.
struct FixtureSignal
{
    FixtureSignal(const QByteArray& name = QByteArray()) : label(name) {}
    QByteArray label;
    QByteArray dimension = "uV";
    QByteArray physicalMin = "-100";
    QByteArray physicalMax = "100";
    QByteArray digitalMin = "-2048";
    QByteArray digitalMax = "2047";
    QByteArray prefilter;
    int samplesPerRecord = 4;
    bool annotation = false;
};

struct EdfFixture
{
    bool bdf = false;
    QByteArray reserved = "EDF+C";
    QByteArray recordCount; // empty: the number of records built
    QByteArray duration = "1";
    QByteArray date = "05.03.24";
    QByteArray time = "14.07.09";
    QByteArray patient = "X X X X";
    QByteArray recording = "Startdate 05-MAR-2024 X X X";
    QVector<FixtureSignal> signalList;
    // records[r][s]: digital values of data signal s, or the raw TAL bytes of annotation signal s
    // (as chars) padded with NULs.
    QVector<QVector<QVector<int>>> digital;
    QVector<QVector<QByteArray>> tals;

    int records() const { return digital.size(); }
    QByteArray build() const;
    // Digital value -> physical value by the published formula, for the test's expectations.
    static double physical(const FixtureSignal& s, int digital);
    // A time-keeping TAL followed by the given TALs.
    static QByteArray tal(double onset, const QByteArray& text = QByteArray(),
                          const QByteArray& duration = QByteArray());
};
