#pragma once

#include "devices/channeltype.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// One amplifier channel of a montage: its position in the device's channel order, name, kind,
// scale, group numbers and its own low-pass / high-pass / band-stop settings, with JSON and
// one-line text forms (the form stored montage files use).
//
// The channel holds only the filter values; the filter objects that run on them belong to the
// montage (Montage::createChannelFilterList), which keeps the device model free of the filters.
class AmplifierChannel
{
public:
    struct Filters
    {
        float LPF = 0.0f; // Hz, 0 = off
        float HPF = 0.0f; // Hz, 0 = off
        float BSF = 0.0f; // band-stop centre, Hz, 0 = off
        float samplingFrequency = 100.0f;
        QList<float> lpfValues; // offered values
        QList<float> hpfValues;
        QList<float> bsfValues;
    };

    struct GroupUnion
    {
        quint32 G1 = 0;
        quint32 G2 = 0;
    };

    // Texts offered by channel editors, filled once by the first channel constructed in the
    // process (whatever its thread) and only read afterwards: never change them.
    static QStringList st_GroupRange; // "0" ... "136"
    static QStringList st_TypeRange;
    static QStringList st_LPFRange;
    static QStringList st_HPFRange;
    static QStringList st_BSFRange;

    AmplifierChannel();
    AmplifierChannel(int index, float scale, ChannelType type);
    explicit AmplifierChannel(const AmplifierChannel* other);
    explicit AmplifierChannel(const QJsonObject& json);
    explicit AmplifierChannel(const QString& line);
    ~AmplifierChannel() = default;
    AmplifierChannel(const AmplifierChannel&) = delete;
    AmplifierChannel& operator=(const AmplifierChannel&) = delete;

    QJsonObject toJson() const;
    // "index=..;name=..;type=..;g1=..;g2=..;scale=..;LPF=..;HPF=..;BSO=..\n"
    QString makeTextView() const;
    // Takes the values by position (the keys are not compared); fewer than 7 fields change nothing.
    void parseStringData(const QString& line);

    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QString getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    ChannelType getType() const { return m_type; }
    void setType(ChannelType type) { m_type = type; }
    void setTextChannelType(const QString& text);
    QString getTextType() const;
    float getScale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }

    float getLPF() const { return m_filters.LPF; }
    float getHPF() const { return m_filters.HPF; }
    float getBSF() const { return m_filters.BSF; }
    void setLPF(float hz);
    void setHPF(float hz);
    void setBSF(float hz);
    float getSamplingFrequency() const { return m_filters.samplingFrequency; }
    void setSamplingFrequency(float hz) { m_filters.samplingFrequency = hz; }
    Filters& getFilterRef() { return m_filters; }
    const Filters& getFilterRef() const { return m_filters; }
    // Copies only the three filter values.
    void setFilterData(const Filters& filters);

    quint32 getGroup1() const { return m_group.G1; }
    quint32 getGroup2() const { return m_group.G2; }
    GroupUnion& getGroupRef() { return m_group; }
    quint64 getGroupValue() const { return (quint64(m_group.G2) << 32) | m_group.G1; }
    void setGroup1(quint32 g) { m_group.G1 = g; }
    void setGroup2(quint32 g) { m_group.G2 = g; }
    void setGroupData(const GroupUnion& g) { m_group = g; }

    QStringList getLPFValues();
    QStringList getHPFValues();
    QStringList getBSFValues();
    int getCurrentIndexLPF() const;
    int getCurrentIndexHPF() const;
    int getCurrentIndexBSF() const;

    // Column texts of a channel table: 0 index, 1 type, 2 name, 3 G1, 4 G2, 5 scale, 6 HPF, 7 LPF,
    // 8 BSF; any other column gives an empty text.
    QString getTextValue(int column) const;
    // "LP:.. HP:.. BS:.." summary, cached until a filter value changes.
    QString getTextFilterView();

    bool operator==(const QString& name) const { return m_name == name; }

private:
    static void initStaticLists();
    void initOfferedValues();
    static QStringList floatTexts(const QList<float>& values);
    static void offer(QList<float>& list, float value);

    QStringList m_lpfTexts;
    QStringList m_hpfTexts;
    QStringList m_bsfTexts;
    int m_index = 0;
    QString m_filterText;
    QString m_name;
    ChannelType m_type = ChannelTypes::EEG;
    float m_scale = 0.0f;
    Filters m_filters;
    GroupUnion m_group;
};
