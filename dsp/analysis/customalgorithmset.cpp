/*
 * Keeps one engine's algorithms as owning pointers in insertion order, together with that engine's
 * montage channel names. Each algorithm that enters the set, and each later montage change,
 * receives the names, so the algorithm re-resolves its channels through its own
 * updateChannelInfo().
 */
#include "dsp/analysis/customalgorithmset.h"

#include <algorithm>

CustomAlgorithmSet::CustomAlgorithmSet() = default;

CustomAlgorithmSet::~CustomAlgorithmSet() = default;

void CustomAlgorithmSet::setDeviceChannels(const QStringList& channels)
{
    m_deviceChannels = channels;
    for (const auto& algorithm : m_algorithms)
        algorithm->setDeviceChannels(m_deviceChannels);
}

void CustomAlgorithmSet::add(std::unique_ptr<CustomBCIAlgorithm> algorithm)
{
    if (!algorithm)
        return;
    // This runs before the move because after push_back the local pointer is empty. An algorithm
    // added before any montage is set gets an empty list and is updated later when
    // setDeviceChannels() runs.
    algorithm->setDeviceChannels(m_deviceChannels);
    m_algorithms.push_back(std::move(algorithm));
}

void CustomAlgorithmSet::add(std::vector<std::unique_ptr<CustomBCIAlgorithm>> algorithms)
{
    for (auto& algorithm : algorithms)
        add(std::move(algorithm));
}

bool CustomAlgorithmSet::remove(const QString& name)
{
    const auto it = std::find_if(m_algorithms.begin(), m_algorithms.end(),
                                 [&name](const auto& a) { return a->name() == name; });
    if (it == m_algorithms.end())
        return false;
    // Erasing destroys the algorithm, so any pointer obtained earlier from find() or at() for it
    // must no longer be used.
    m_algorithms.erase(it);
    return true;
}

void CustomAlgorithmSet::clear()
{
    m_algorithms.clear();
}

CustomBCIAlgorithm* CustomAlgorithmSet::find(const QString& name) const
{
    for (const auto& algorithm : m_algorithms) {
        if (algorithm->name() == name)
            return algorithm.get();
    }
    return nullptr;
}
