#pragma once

#include "devices/amplifierchannel.h"
#include "dsp/channeldata.h"
#include "dsp/filters/filterchain.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

// An ordered list of output channels (owned AmplifierChannel descriptions) with a name, a file
// name, a JSON form ({"chan_list", "file_name", "name"}) and a text-file form (one channel line
// per channel). Builds and owns each channel's filter chain: low-pass, high-pass, then a 3 Hz
// wide notch, fourth order, at the channel's sampling frequency. The channels themselves carry
// only the filter values, so the device model does not depend on the filters.
//
// The chains are never copied: a copied montage gets the channels and builds its own chains when
// asked. Adding, inserting, erasing or removing a channel keeps every other channel's chain.
class Montage
{
public:
    enum Montage_Type { Simple = 0 };

    Montage() = default;
    explicit Montage(const QList<AmplifierChannel*>& channels); // takes them over
    explicit Montage(const QJsonObject& json);
    explicit Montage(const QString& fileText);
    Montage(const Montage& other);
    Montage(Montage&& other) noexcept;
    Montage& operator=(const Montage& other);
    Montage& operator=(Montage&& other) noexcept;
    virtual ~Montage();

    virtual int getType() const { return Simple; }
    virtual QJsonObject toJson() const;
    // Reads "name" (and derives the file name) and appends the channels of "chan_list".
    virtual void fromJson(const QJsonObject& json);

    // Replaces the channels with one per non-empty line of the text; no change for an empty split.
    void makeNewListFromFile(const QString& text);
    // The text-file form: one channel line after another.
    QString toText() const;

    AmplifierChannel* operator[](int i) const { return m_channels.value(i); }
    int size() const { return m_channels.size(); }
    bool empty() const { return m_channels.isEmpty(); }
    void push_back(AmplifierChannel* channel);
    void insert(int position, AmplifierChannel* channel);
    // Removes the entry without deleting it; returns the channel now at that position, or none.
    AmplifierChannel* erase(int position);
    // Removes and deletes; a position outside the list changes nothing.
    void removeChannel(int position);
    // Shrinks (deleting) or grows (with default channels) to the given size.
    void resize(unsigned size);
    void clearChannel();
    // Deletes what target holds and fills it with deep copies of this montage's channels.
    void copyChannels(QVector<AmplifierChannel*>& target) const;
    const QVector<AmplifierChannel*>& getData() const { return m_channels; }

    QStringList getChannelNames() const;
    int getIndexByName(const QString& name) const;
    // 1-based positions of the ECG channels.
    QSet<int> getECGChannel() const;
    QString getMontageFileName() const { return m_fileName; }
    QString getMontageName() const { return m_name; }
    float getCurrentSampleFreq() const { return m_sampleFreq; }

    void setMontageName(const QString& name);
    void setMontageFileName(const QString& fileName) { m_fileName = fileName; }
    void setCurrentSampleFreq(float hz);
    // Numbers the channels 1, 2, 3 ... in list order.
    void rebuildMontageChannelList();
    // Builds the chain of every channel that has none yet.
    void createChannelFilterList();
    // Drops every channel's chain and its state.
    void removeChannelFilterList();
    // The chain of the channel at `position`: empty until createChannelFilterList, none outside
    // the list. The pointer is valid until the list of channels changes.
    FilterChain* channelFilters(int position);
    const FilterChain* channelFilters(int position) const;
    // Runs the chain of the channel at `position` over a block in place; nothing outside the list.
    void applyChannelFilters(int position, float* data, int count);
    // The chain a channel gets from its filter values.
    static FilterChain::Settings channelFilterSettings(const AmplifierChannel& channel);
    void makeChannelDataList(QVector<ChannelData>& list) const;

private:
    void copyFrom(const Montage& other);

    QString m_fileName;
    QString m_name;
    QVector<AmplifierChannel*> m_channels;
    std::vector<FilterChain> m_filterChains; // one per channel, same positions
    float m_sampleFreq = 0.0f;
};
