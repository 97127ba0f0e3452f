#pragma once

#include "dsp/analysis/custombcialgorithm.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The custom algorithms of one engine, in evaluation order, with that engine's montage channel
// names. Every algorithm added gets the set's names, and a montage change reaches all of them, so
// two engines with different montages resolve the same channel names each against its own.
//
// Owned and used by one engine, in its thread.
class CustomAlgorithmSet
{
public:
    CustomAlgorithmSet();
    ~CustomAlgorithmSet();
    CustomAlgorithmSet(const CustomAlgorithmSet&) = delete;
    CustomAlgorithmSet& operator=(const CustomAlgorithmSet&) = delete;

    // Stores the names and lets every algorithm re-resolve its channels.
    void setDeviceChannels(const QStringList& channels);
    QStringList deviceChannels() const { return m_deviceChannels; }

    // Takes ownership and appends; the algorithm resolves its channels against this set's names.
    // A null pointer is ignored.
    void add(std::unique_ptr<CustomBCIAlgorithm> algorithm);
    // Appends every algorithm of the list in order (e.g. the default set).
    void add(std::vector<std::unique_ptr<CustomBCIAlgorithm>> algorithms);
    // Deletes the first algorithm of that name; false when there is none.
    bool remove(const QString& name);
    void clear();

    int size() const { return int(m_algorithms.size()); }
    CustomBCIAlgorithm* at(int index) const { return m_algorithms.at(size_t(index)).get(); }
    // The first algorithm of that name, or null.
    CustomBCIAlgorithm* find(const QString& name) const;

private:
    QStringList m_deviceChannels;
    std::vector<std::unique_ptr<CustomBCIAlgorithm>> m_algorithms;
};
