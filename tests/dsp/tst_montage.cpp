/*
 * Qt Test suite for Montage, the ordered list of amplifier channels and their per-channel filter
 * chains. Each slot builds its own Montage from heap channels and checks one behaviour: the JSON
 * and text forms, the file name rule, renumbering, lookups, list edits, copies and moves, and the
 * filter chains. A filter chain is tied to its list entry, not to a position. It moves with the
 * entry through inserts, erases and resizes, and survives a rebuild. When a test erases an entry,
 * the test deletes the returned channel itself.
 */
#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/notchfilter.h"
#include "dsp/montage.h"
#include "dsp/montagechannel.h"

#include <QJsonArray>
#include <QtTest>

#include <cmath>

namespace {
// Makes a heap channel with the given index, type and name; the pointer is handed straight to a
// Montage, or deleted by the test after an erase.
AmplifierChannel* channel(int index, const QString& name, ChannelType type = ChannelTypes::EEG)
{
    auto* c = new AmplifierChannel(index, 1.0f, type);
    c->setName(name);
    return c;
}
} // namespace

class TestMontage : public QObject
{
    Q_OBJECT
private slots:
    void jsonForm();
    void fileNameRule_data();
    void fileNameRule();
    void fromJsonAppends();
    void textForm();
    void rebuildNumbering();
    void queries();
    void containerOperations();
    void copiesAreDeep();
    void sampleFrequencyAndFilters();
    void montageChannelRecord();
};

// The file name comes from the montage name. Rebuilding from the JSON object must give back an
// equal object, so any key written by toJson must also be read by the constructor.
void TestMontage::jsonForm()
{
    Montage m({channel(1, "O1"), channel(2, "ECG", ChannelTypes::ECG)});
    m.setMontageName(QStringLiteral("Sleep"));
    const QJsonObject o = m.toJson();
    QCOMPARE(o.value("name").toString(), QStringLiteral("Sleep"));
    QCOMPARE(o.value("file_name").toString(), QStringLiteral("Sleep.xml"));
    const QJsonArray list = o.value("chan_list").toArray();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).toObject().value("name").toString(), QStringLiteral("ECG"));
    QCOMPARE(list.at(1).toObject().value("type").toInt(), int(ChannelTypes::ECG));

    Montage back(o);
    QCOMPARE(back.getChannelNames(), (QStringList{"O1", "ECG"}));
    QCOMPARE(back.getMontageFileName(), QStringLiteral("Sleep.xml"));
    QCOMPARE(back.toJson(), o);
}

// The cases show that ".xml" is added only when the name does not already contain ".xml", and the
// check is case-sensitive. So "a.xml.bak" stays as it is, while "Default.XML" becomes
// "Default.XML.xml".
void TestMontage::fileNameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("no suffix") << "Default"
                               << "Default.xml";
    QTest::newRow("has .xml") << "Default.xml"
                              << "Default.xml";
    QTest::newRow(".xml inside") << "a.xml.bak"
                                 << "a.xml.bak";
    QTest::newRow("case-sensitive") << "Default.XML"
                                    << "Default.XML.xml";
}

void TestMontage::fileNameRule()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    Montage m(QJsonObject{{"name", name}});
    QCOMPARE(m.getMontageName(), name);
    QCOMPARE(m.getMontageFileName(), fileName);
}

// fromJson adds the listed channels after the existing ones rather than replacing them. A missing
// "name" key leaves the montage name as it was.
void TestMontage::fromJsonAppends()
{
    Montage m({channel(1, "A")});
    m.fromJson(
        QJsonObject{{"chan_list", QJsonArray{QJsonObject{{"name", "B"}}, QJsonObject{{"name", "C"}}}}});
    QCOMPARE(m.getChannelNames(), (QStringList{"A", "B", "C"}));
    QCOMPARE(m.getMontageName(), QString()); // no "name": unchanged
}

// The text form holds one channel per line as ';'-separated key=value pairs, and blank lines are
// skipped. To get the expected toText output, the triple newline has to be collapsed before the
// double one. Replacing "\n\n" first would turn "\n\n\n" into "\n\n" and leave a blank line.
void TestMontage::textForm()
{
    const QString text =
        QStringLiteral("index=1;name=O1;type=EEG;g1=0;g2=0;scale=1;LPF=40;HPF=1;BSO=50\n"
                       "\n"
                       "index=2;name=O2;type=EEG;g1=0;g2=0;scale=1;LPF=40;HPF=1;BSO=50\n"
                       "\n\n"
                       "index=3;name=ECG;type=ECG;g1=0;g2=0;scale=0.5;LPF=70;HPF=0.5;BSO=0\n");
    Montage m(text);
    QCOMPARE(m.size(), 3);
    QCOMPARE(m.getChannelNames(), (QStringList{"O1", "O2", "ECG"}));
    QCOMPARE(m[2]->getScale(), 0.5f);
    QCOMPARE(m[2]->getHPF(), 0.5f);
    // the text form writes back the lines without the blank ones
    QCOMPARE(m.toText(), QString(text)
                             .replace(QStringLiteral("\n\n\n"), QStringLiteral("\n"))
                             .replace(QStringLiteral("\n\n"), QStringLiteral("\n")));

    // CR LF line ends: blank lines are still skipped and the values read
    Montage crlf(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // The "\r\n" endings must not leave stray empty or '\r'-suffixed lines. Three channels must
    // still come out, with each BSO value read as a number.
    QCOMPARE(crlf.size(), 3);
    QCOMPARE(crlf[2]->getBSF(), 0.0f);
    QCOMPARE(crlf[1]->getBSF(), 50.0f);

    // a new text replaces the channels; an unparsable line gives a default channel
    m.makeNewListFromFile(QStringLiteral("garbage\n"));
    // Unlike the constructor's input, this line has no key=value pairs, yet it still yields one
    // channel with an empty name.
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0]->getName(), QString());
}

// Renumbering ignores the stored indexes 5, 3 and 9 and assigns 1, 2, 3 by list position.
void TestMontage::rebuildNumbering()
{
    Montage m({channel(5, "a"), channel(3, "b"), channel(9, "c")});
    m.rebuildMontageChannelList();
    QCOMPARE(m[0]->getIndex(), 1);
    QCOMPARE(m[1]->getIndex(), 2);
    QCOMPARE(m[2]->getIndex(), 3);
}

// getIndexByName is an exact, case-sensitive match that returns the 0-based position of the first
// hit, or -1. getECGChannel, by contrast, reports 1-based positions: the ECG channels at positions
// 1 and 3 give {2, 4}.
void TestMontage::queries()
{
    Montage m({channel(1, "O1"), channel(2, "ECG", ChannelTypes::ECG), channel(3, "O1"),
               channel(4, "ECG2", ChannelTypes::ECG)});
    QCOMPARE(m.getIndexByName(QStringLiteral("O1")), 0); // first of duplicates
    QCOMPARE(m.getIndexByName(QStringLiteral("ECG2")), 3);
    QCOMPARE(m.getIndexByName(QStringLiteral("o1")), -1);
    QCOMPARE(m.getIndexByName(QStringLiteral("Cz")), -1);
    QCOMPARE(m.getECGChannel(), (QSet<int>{2, 4})); // 1-based positions
    QVector<ChannelData> data;
    m.makeChannelDataList(data);
    QCOMPARE(data.size(), 4);
    QCOMPARE(data[1].name, QStringLiteral("ECG"));
}

// erase returns the channel that now sits at the erased position, or nullptr when the last entry
// went. The removed channel stays the caller's to delete. removeChannel ignores indexes outside
// the list.
void TestMontage::containerOperations()
{
    Montage m({channel(1, "a"), channel(2, "b"), channel(3, "c")});
    AmplifierChannel* a = m[0];
    AmplifierChannel* b = m[1];
    QCOMPARE(m.erase(0)->getName(), QStringLiteral("b")); // the channel now at that position
    delete a;                                             // erase does not delete
    QCOMPARE(m[0], b);
    AmplifierChannel* c = m[1];
    QCOMPARE(m.erase(1), nullptr); // the last entry removed
    delete c;                      // erase does not delete
    m.insert(0, channel(0, "z"));
    QCOMPARE(m.getChannelNames(), (QStringList{"z", "b"}));
    m.removeChannel(5); // out of range: nothing
    m.removeChannel(-1);
    QCOMPARE(m.size(), 2);
    m.removeChannel(0);
    QCOMPARE(m.getChannelNames(), (QStringList{"b"}));
    m.resize(3);
    QCOMPARE(m.size(), 3);
    m.resize(1);
    QCOMPARE(m.getChannelNames(), (QStringList{"b"}));
    m.clearChannel();
    QVERIFY(m.empty());
}

// The copy constructor clones each channel, so renaming one in the copy leaves the original alone.
// copyChannels leaves the target with exactly the source's two entries, even though it held one
// before. A move leaves the source empty.
void TestMontage::copiesAreDeep()
{
    Montage m({channel(1, "a"), channel(2, "b")});
    m.setMontageName(QStringLiteral("M"));
    Montage copy(m);
    QVERIFY(copy[0] != m[0]);
    copy[0]->setName(QStringLiteral("changed"));
    QCOMPARE(m[0]->getName(), QStringLiteral("a"));
    QCOMPARE(copy.getMontageFileName(), QStringLiteral("M.xml"));

    QVector<AmplifierChannel*> target{new AmplifierChannel()};
    m.copyChannels(target);
    QCOMPARE(target.size(), 2);
    QCOMPARE(target[1]->getName(), QStringLiteral("b"));
    qDeleteAll(target);

    Montage moved(std::move(copy));
    QCOMPARE(moved.size(), 2);
    QCOMPARE(copy.size(), 0);
}

// Each channel gets one filter per cutoff it has set. Channel 0 has only a low-pass, so its chain
// holds 1 filter; channel 1 has low-pass, high-pass and band-stop, so its chain holds 3.
void TestMontage::sampleFrequencyAndFilters()
{
    Montage m({channel(1, "a"), channel(2, "b")});
    m[0]->setLPF(30.0f);
    m[1]->setLPF(40.0f);
    m[1]->setHPF(1.0f);
    m[1]->setBSF(50.0f);
    m.setCurrentSampleFreq(250.0f);
    QCOMPARE(m.getCurrentSampleFreq(), 250.0f);
    QCOMPARE(m[1]->getSamplingFrequency(), 250.0f);
    QCOMPARE(m.channelFilters(0)->size(), 0); // nothing before createChannelFilterList
    m.createChannelFilterList();
    QCOMPARE(m.channelFilters(0)->size(), 1);
    QCOMPARE(m.channelFilters(1)->size(), 3);

    // A channel's chain: low-pass, high-pass, then a 3 Hz wide notch, fourth order, at the
    // channel's rate. The oracle runs those filters by hand.
    ButterworthFilter lp(AbstractFilter::LowPass, 4, 250.0f, 40.0f, 40.0f);
    ButterworthFilter hp(AbstractFilter::HighPass, 4, 250.0f, 1.0f, 1.0f);
    NotchFilter notch(250.0f, 50.0f, 3.0f);
    // The test signal is 1000 samples (4 s at 250 Hz): a unit 50 Hz sine, a 20-amplitude 10 Hz
    // sine and a DC offset of 100.
    QVector<float> x(250 * 4);
    for (int i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(2 * M_PI * 50 * i / 250.0) + 20 * std::sin(2 * M_PI * 10 * i / 250.0) + 100.0);
    QVector<float> expected = x;
    lp.Process(&expected, -1);
    hp.Process(&expected, -1);
    notch.Process(&expected, -1);
    QVector<float> y = x;
    // Splitting the samples into blocks of 100 and 900 must match a single pass. This holds only
    // if each filter keeps its internal state from one call to the next.
    m.applyChannelFilters(1, y.data(), 100); // in two uneven blocks
    m.applyChannelFilters(1, y.data() + 100, y.size() - 100);
    QCOMPARE(y, expected);

    // Building again keeps the running chains (and their state); so do changes to the list.
    const AbstractFilter* first = m.channelFilters(1)->filter(0);
    // Rebuilding the chains must reuse the existing filter objects, checked here by pointer, so a
    // running stream is not reset.
    m.createChannelFilterList();
    QCOMPARE(m.channelFilters(1)->filter(0), first);
    AmplifierChannel* added = channel(9, "new");
    // Inserting at 0 shifts channel b to index 2, and its chain goes with it. The new entry starts
    // with an empty chain.
    m.insert(0, added);
    QCOMPARE(m.channelFilters(2)->filter(0), first);
    QVERIFY(m.channelFilters(0)->isEmpty());
    // This removes the inserted entry, so "a" is now at position 0. The inserted channel is
    // deleted two lines below.
    AmplifierChannel* now = m.erase(0); // the entry goes, the channel stays ours
    QCOMPARE(now, m[0]);
    delete added;
    QVERIFY(!m.erase(-1));
    QCOMPARE(m.size(), 2);
    QCOMPARE(m.channelFilters(1)->filter(0), first);
    // Removing "a" brings b's chain to index 0. channelFilters returns null for any index outside
    // the list, here 1 and -1.
    m.removeChannel(0);
    QCOMPARE(m.channelFilters(0)->filter(0), first);
    QVERIFY(!m.channelFilters(1));
    QVERIFY(!m.channelFilters(-1));
    m.applyChannelFilters(5, y.data(), y.size()); // out of range: nothing
    // Growing the list keeps b's chain and gives the new entries empty chains.
    m.resize(3);
    QCOMPARE(m.channelFilters(0)->filter(0), first);
    QVERIFY(m.channelFilters(2)->isEmpty());

    // Copies get the values and no running filters; moves take the filters along.
    Montage copy(m);
    QVERIFY(copy.channelFilters(0)->isEmpty());
    Montage moved(std::move(m));
    QCOMPARE(moved.channelFilters(0)->filter(0), first);

    // This clears the filters but keeps the entries, so channelFilters(0) is an empty chain rather
    // than null.
    moved.removeChannelFilterList();
    QVERIFY(moved.channelFilters(0)->isEmpty());
}

// The meta types are registered first, so the list type can be found by name and carried in a
// QVariant. The round trip relies on MontageChannel equality.
void TestMontage::montageChannelRecord()
{
    registerMontageChannelMetaTypes();
    const MontageChannel def;
    QCOMPARE(def.channelIndex, -1);
    QCOMPARE(def.referenceIndex, -1);
    QCOMPARE(def.lowPassOrder, 4);
    QCOMPARE(def.scale, 1.0);
    MontageChannel ecg(QStringLiteral("ECG"), 3, -1, 70.0, 0.3, 50.0, 1.0, 1.0, 0.0);
    QCOMPARE(ecg.highPassOrder, 4);
    QCOMPARE(ecg.secondBandStop, 0.0);
    QCOMPARE(ecg.lowPass, 70.0);
    const QVariant v = QVariant::fromValue(QList<MontageChannel>{ecg});
    QCOMPARE(v.value<QList<MontageChannel>>().first(), ecg);
    QVERIFY(QMetaType::type("QList<MontageChannel>") != QMetaType::UnknownType);
}

QTEST_GUILESS_MAIN(TestMontage)
#include "tst_montage.moc"
