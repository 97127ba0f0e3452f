#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a record needs to know about the engine when it starts: the device, the montage and the
// filter and spectrum settings. The engine fills it from its own state; the record keeps a copy,
// so later changes in the engine do not reach an open record unless it is told.
struct RecordSetup
{
    // One montage channel's filter frequencies in Hz (0 = off).
    struct ChannelFilters
    {
        float hpf = 0.0f;
        float lpf = 0.0f;
        float bsf = 0.0f;
    };

    QString deviceDescription;
    float samplingRate = 0.0f; // Hz; not above 0 means "no device running"
    QStringList channelNames;  // montage order
    QVector<ChannelFilters> channelFilters;

    // The engine's filter settings (Hz, 0 = off): the EDF prefilter text is built from them.
    float hpf = 0.0f;
    float lpf = 0.0f;
    float bsf = 0.0f;
    float bsf2 = 0.0f;

    // Spectrum analysers; the spectrum file is written only when they exist.
    bool hasSpectrumAnalyzers = false;
    float spectrumFrequencyStep = 0.0f; // Hz per bin
    float spectrumWindowSeconds = 0.0f; // length of the analysis window
    float spectrumStepSeconds = 0.0f;   // time between two spectra
    float spectrumWindowPercent = 0.0f; // smoothing window, percent

    // Names of the custom algorithms, in the order of their TMD columns.
    QStringList customAlgorithmNames;
};
