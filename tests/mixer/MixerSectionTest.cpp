// The mixer's part of a project file in both forms: round trips, the element names
// and order, and files that lie about their counts or end early.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>

#include "mixer/ResourceMixerViewerDoc.h"
#include "support/MixerHostStub.h"

namespace {

// A mixer with two presets, the second current, lines with every flag set and
// modules with texts, ids and volumes.
void MakeRichMixer(CResourceMixerViewerDoc& document, IProjectDocument& owner) {
    // Toggling the mixer and button zones moves their flags from a new mixer's values, so the
    // round trip has to carry them. The non-ASCII name checks that text survives both forms. The
    // second preset reuses the record with another volume and then another id, so that preset
    // holds two modules.
    ASSERT_EQ(document.Initialise(&owner), 1);
    document.ToggleMixerZone();
    document.ToggleButtonZone();
    CResourceMixerPreset& first = *document.CurrentPreset();
    SMixerResource rain;
    rain.csCreationTime = "13:14:45";
    rain.csResourceName = "Rain é";
    rain.csResourceInfo = "stream";
    rain.csResourceGroupName = "Weather";
    rain.ulResourceId = 0x20003;
    rain.ulResourceType = 2;
    rain.rResourceVolume = ToFixedDb(-6.5f);
    first.AddResource(first.LineAt(0), rain)->SetSolo(true);
    CResourceMixerPreset& second = *document.NewPreset();
    CMixerLineDoc& line = *second.AddLine();
    line.SetName("Ambience");
    line.SetMuted(true);
    line.SetVisible(false);
    line.SetVolumeSliderPos(42);
    line.SetLinked(true);
    rain.rResourceVolume = ToFixedDb(-3.0f);
    second.AddResource(&line, rain)->SetMute(true);
    rain.ulResourceId = 0x20004;
    second.AddResource(&line, rain)->SetDisplayMode(DISPLAY_MODE_MIXER);
    // Making the second preset current checks that the current preset's name is stored and
    // restored.
    document.SetCurrentPreset(&second);
}

// Stores the document's XML section and returns it as text; the comparisons below rely on it being
// the same for equal documents.
std::string XmlOf(CResourceMixerViewerDoc& document) {
    CConfigArchive archive(CConfigArchive::STORE);
    document.SerializeXml(archive);
    return archive.Text();
}

std::vector<std::uint8_t> BinaryOf(const CResourceMixerViewerDoc& document) {
    CLegacyArchiveWriter writer;
    document.StoreArchive(writer);
    return writer.Bytes();
}

// Returns -1 when the text does not parse, a value kept apart from the document's own load
// results.
int LoadXml(CResourceMixerViewerDoc& document, const std::string& text) {
    CConfigArchive archive(CConfigArchive::LOAD);
    if (!archive.LoadText(text.data(), text.size())) return -1;
    return document.SerializeXml(archive);
}

struct MixerFile : ::testing::Test {
    MixerHostStub host;
    CResourceMixerViewerDoc rich{&host};
    void SetUp() override { MakeRichMixer(rich, host); }
};

TEST_F(MixerFile, BothFormsGiveBackTheWholeMixer) {
    const std::string xml = XmlOf(rich);
    CResourceMixerViewerDoc fromXml(&host);
    // The XML loader needs an owner set on the document, since no Initialise call gives it one.
    fromXml.SetOwner(&host);
    ASSERT_EQ(LoadXml(fromXml, xml), LOAD_OK);
    // Writing the loaded mixer again must give the same text, so every stored field came back.
    EXPECT_EQ(XmlOf(fromXml), xml);
    ASSERT_EQ(fromXml.CurrentPreset(), fromXml.PresetAt(1));
    const CMixerLineDoc& line = *fromXml.PresetAt(1)->FindLineByName("Ambience");
    EXPECT_TRUE(line.Muted());
    EXPECT_TRUE(line.Linked());
    EXPECT_FALSE(line.Visible());
    EXPECT_EQ(line.VolumeSliderPos(), 42);
    EXPECT_EQ(fromXml.PresetAt(1)->FindModuleByResourceId(0x20003)->Resource().csResourceName, "Rain é");

    CResourceMixerViewerDoc fromBinary(&host);
    CLegacyArchiveReader reader(BinaryOf(rich));
    // The binary reader must consume every byte. The result is checked through its XML, which
    // shows both forms carry the same content.
    ASSERT_EQ(fromBinary.LoadArchive(&host, reader), LOAD_OK);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(XmlOf(fromBinary), xml);
}

TEST_F(MixerFile, TheElementsComeInTheirOrder) {
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(XmlOf(rich).c_str()));
    // Element order is fixed. The document's flags come first, then the preset count, each preset,
    // and the current preset's name last.
    const pugi::xml_node doc = xml.document_element().child("CResourceMixerViewerDoc");
    std::vector<std::string> names;
    for (pugi::xml_node child : doc.children()) names.push_back(child.name());
    EXPECT_EQ(names, (std::vector<std::string>{"m_bIsPropZoneCheckedInMenu", "m_bIsBtnZoneCheckedInMenu",
                                               "m_bIsMixerZoneCheckedInMenu", "nMixerPresets", "CResourceMixerPreset",
                                               "CResourceMixerPreset", "csCurrentMixerPresetName"}));
    const pugi::xml_node module = doc.child("CResourceMixerPreset").child("CMixerLineDoc").child("CMixerModuleDoc");
    names.clear();
    for (pugi::xml_node child : module.children()) names.push_back(child.name());
    EXPECT_EQ(names, (std::vector<std::string>{"m_bSolo", "m_bMute", "m_bWasMutedBeforeSolo", "m_eDisplayMode",
                                               "m_csCreationTime", "m_csResourceName", "m_csResourceInfo",
                                               "m_csResourceGroupName", "m_ulResourceId", "m_ulResourceType",
                                               "m_rResourceVolume"}));
    // The display mode element carries its dt:dt type as "ui4".
    EXPECT_STREQ(module.child("m_eDisplayMode").attribute("dt:dt").value(), "ui4");

    // A document that was only constructed and given an owner still writes the current preset name
    // element, with empty text.
    CResourceMixerViewerDoc empty(&host);
    empty.SetOwner(&host);
    ASSERT_TRUE(xml.load_string(XmlOf(empty).c_str()));
    EXPECT_TRUE(xml.document_element().child("CResourceMixerViewerDoc").child("csCurrentMixerPresetName"));
    EXPECT_STREQ(xml.document_element().child("CResourceMixerViewerDoc").child_value("csCurrentMixerPresetName"), "");
}

TEST_F(MixerFile, CountsNeverRunPastWhatTheFileHolds) {
    std::string xml = XmlOf(rich);
    // Each replace hits the first match. The preset count grows far past the file, the first
    // preset's line count turns negative, and the second preset's line gets a module count of
    // 99999.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {">2</nMixerPresets>", ">2000000000</nMixerPresets>"},
             {">1</mixerLineDocCount>", ">-5</mixerLineDocCount>"},
             {">2</mixerModuleDocCount>", ">99999</mixerModuleDocCount>"}}) {
        const std::size_t at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        xml.replace(at, from.size(), to);
    }
    CResourceMixerViewerDoc hostile(&host);
    hostile.SetOwner(&host);
    // The load still succeeds, reading only the elements actually present. The negative count
    // gives the first preset no lines.
    ASSERT_EQ(LoadXml(hostile, xml), LOAD_OK);
    EXPECT_EQ(hostile.PresetCount(), 2u);
    EXPECT_EQ(hostile.PresetAt(1)->LineCount(), 1u);
    EXPECT_EQ(hostile.PresetAt(1)->LineAt(0)->Modules().size(), 2u);
    EXPECT_EQ(hostile.PresetAt(0)->LineCount(), 0u) << "a negative count is none";
}

TEST_F(MixerFile, DamagedBinaryBlocksAreRefusedWithWhatWasReadKept) {
    const std::vector<std::uint8_t> bytes = BinaryOf(rich);
    // Every prefix fails cleanly; none reads past the end.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        CResourceMixerViewerDoc cut(&host);
        CLegacyArchiveReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_NE(cut.LoadArchive(&host, reader), LOAD_OK) << n;
    }
    // A preset record of version 2: the first preset stays.
    std::vector<std::uint8_t> versioned = bytes;
    // The second preset's version word comes right before its name's length byte.
    const std::string name = "New Mixer (2)";
    const auto at = std::search(versioned.begin(), versioned.end(), name.begin(), name.end());
    ASSERT_NE(at, versioned.end());
    // The version word sits four bytes before the name's length byte, which comes just before the
    // name's text. Setting its first byte to 2 gives an unsupported version.
    const std::size_t version = static_cast<std::size_t>(at - versioned.begin()) - 1 - 4;  // length byte, version word
    versioned[version] = 2;
    CResourceMixerViewerDoc partial(&host);
    CLegacyArchiveReader reader(versioned);
    // The load stops at the bad record with LOAD_BAD_VERSION, but the preset read before it stays.
    EXPECT_EQ(partial.LoadArchive(&host, reader), LOAD_BAD_VERSION);
    EXPECT_EQ(partial.PresetCount(), 1u);

    // A preset count the bytes cannot hold.
    std::vector<std::uint8_t> absurd = bytes;
    // Bytes 16 to 19 are treated as the preset count and overwritten with a value no file of this
    // size could hold. The load fails with LOAD_FAILED and keeps no presets.
    absurd[16] = 0xFF;
    absurd[17] = 0xFF;
    absurd[18] = 0xFF;
    absurd[19] = 0x7F;
    CResourceMixerViewerDoc refused(&host);
    CLegacyArchiveReader absurdReader(absurd);
    EXPECT_EQ(refused.LoadArchive(&host, absurdReader), LOAD_FAILED);
    EXPECT_EQ(refused.PresetCount(), 0u);
}

}  // namespace
