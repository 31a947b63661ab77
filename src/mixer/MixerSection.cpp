/*
 * Saves and restores the mixer document's presets, lines and modules in two forms: Serialize binds
 * named keys in a config archive for both directions in one pass, while Store and Load write and
 * read a versioned binary stream. Line fields are reached directly, so loading them bypasses the
 * line's setters, and module flags go through RestoreFlags. Load must read exactly what Store
 * writes, in the same order, down to the version word before each preset, line, module and
 * resource. Loaded modules are created by the preset, indexed, then appended to their line with
 * kAppend.
 */
#include "mixer/MixerSection.h"

#include "mixer/ResourceMixerViewerDoc.h"

namespace {

constexpr std::int32_t kVersion = 1;

// The number of records a file announces, for loading: never negative, and never
// more than the bytes left could hold at minBytes a record.
std::uint32_t Bounded(std::int32_t count, const CLegacyArchiveReader& archive, std::size_t minBytes) {
    // Example: a count of 5 with 30 bytes left and minBytes 9 gives min(5, 3) = 3; a zero or
    // negative count gives 0.
    if (count <= 0) return 0;
    const std::size_t most = archive.Remaining() / minBytes;
    // The count is positive here, so the cast to unsigned keeps its value.
    return static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::uint32_t>(count), most));
}

// Reads a version word: 0 when it is ours, else the load code.
int ReadVersion(CLegacyArchiveReader& archive) {
    std::int32_t version = 0;
    if (!archive.ReadInt32(&version)) return LOAD_FAILED;
    return version == kVersion ? LOAD_OK : LOAD_BAD_VERSION;
}

void SerializeFlag(CConfigArchive& archive, const char* name, std::int32_t* flag) { archive.SerializeI4(name, flag); }

}  // namespace

int CMixerSection::Serialize(CConfigArchive& archive) {
    CResourceMixerViewerDoc& d = m_document;
    CConfigSection section(archive, "CResourceMixerViewerDoc");
    SerializeFlag(archive, "m_bIsPropZoneCheckedInMenu", &d.m_bIsPropZoneCheckedInMenu);
    SerializeFlag(archive, "m_bIsBtnZoneCheckedInMenu", &d.m_bIsBtnZoneCheckedInMenu);
    SerializeFlag(archive, "m_bIsMixerZoneCheckedInMenu", &d.m_bIsMixerZoneCheckedInMenu);
    std::int32_t presets = static_cast<std::int32_t>(d.PresetCount());
    // When saving, the current count is written; when loading, the same call replaces it with the
    // stored count, which then bounds the loop.
    archive.SerializeI4("nMixerPresets", &presets);
    for (std::int32_t i = 0; i < presets; ++i) {
        CConfigSection element(archive, "CResourceMixerPreset", i);
        if (archive.InMissingSection()) break;  // a count larger than the elements present
        // Loading builds a new preset per element; saving takes the existing one at the same
        // index.
        SerializePreset(archive, archive.IsLoading() ? *d.NewPreset() : *d.PresetAt(static_cast<std::size_t>(i)));
    }
    std::string current = d.CurrentPreset() ? d.CurrentPreset()->Name() : std::string();
    archive.SerializeString("csCurrentMixerPresetName", &current);
    if (archive.IsLoading()) {
        // The current preset is matched by name after all presets exist; a name not found leaves
        // no current preset.
        const int index = d.FindPresetIndex(current);
        d.SetCurrentPreset(index >= 0 ? d.PresetAt(static_cast<std::size_t>(index)) : nullptr);
    }
    return LOAD_OK;
}

void CMixerSection::SerializePreset(CConfigArchive& archive, CResourceMixerPreset& preset) {
    std::string name = preset.Name();
    archive.SerializeString("m_csMixerPresetName", &name);
    // The name goes through a local and SetName, so only the loading path changes it.
    if (archive.IsLoading()) preset.SetName(name);
    std::int32_t lines = static_cast<std::int32_t>(preset.LineCount());
    archive.SerializeI4("mixerLineDocCount", &lines);
    for (std::int32_t i = 0; i < lines; ++i) {
        CConfigSection element(archive, "CMixerLineDoc", i);
        if (archive.InMissingSection()) break;
        SerializeLine(archive, archive.IsLoading() ? *preset.AddLine() : *preset.LineAt(static_cast<std::size_t>(i)));
    }
}

void CMixerSection::SerializeLine(CConfigArchive& archive, CMixerLineDoc& line) {
    // Line fields are bound straight to the members, so loading writes them without the setters'
    // MarkModified calls.
    archive.SerializeString("m_csMixerLineName", &line.m_csMixerLineName);
    archive.SerializeI4("m_bMixerLineIsVisible", &line.m_bMixerLineIsVisible);
    archive.SerializeI4("m_nVolumeSliderPos", &line.m_nVolumeSliderPos);
    archive.SerializeI4("m_bMuted", &line.m_bMuted);
    archive.SerializeI4("m_bLineLinked", &line.m_bLineLinked);
    std::int32_t modules = static_cast<std::int32_t>(line.Modules().size());
    archive.SerializeI4("mixerModuleDocCount", &modules);
    // A copy of the module list is taken before the loop; only the saving path reads it.
    const std::vector<CMixerModuleDoc*> shown = line.Modules();
    for (std::int32_t i = 0; i < modules; ++i) {
        CConfigSection element(archive, "CMixerModuleDoc", i);
        if (archive.InMissingSection()) break;
        if (!archive.IsLoading()) {
            SerializeModule(archive, *shown[static_cast<std::size_t>(i)]);
            continue;
        }
        CResourceMixerPreset& preset = *line.Preset();
        // The module's fields are loaded before AddModule, so an unset display mode is then
        // replaced by the document's.
        CMixerModuleDoc* module = preset.NewModule();
        SerializeModule(archive, *module);
        preset.IndexModule(module);
        line.AddModule(module, CMixerLineDoc::kAppend);
    }
}

void CMixerSection::SerializeModule(CConfigArchive& archive, CMixerModuleDoc& module) {
    // The flags pass through locals because the module exposes them only through getters and
    // RestoreFlags.
    std::int32_t solo = module.Solo(), mute = module.Mute(), wasMuted = module.WasMutedBeforeSolo();
    std::uint32_t mode = module.DisplayMode();
    archive.SerializeI4("m_bSolo", &solo);
    archive.SerializeI4("m_bMute", &mute);
    archive.SerializeI4("m_bWasMutedBeforeSolo", &wasMuted);
    archive.SerializeUI4("m_eDisplayMode", &mode);
    SMixerResource& r = module.Resource();
    archive.SerializeString("m_csCreationTime", &r.csCreationTime);
    archive.SerializeString("m_csResourceName", &r.csResourceName);
    archive.SerializeString("m_csResourceInfo", &r.csResourceInfo);
    archive.SerializeString("m_csResourceGroupName", &r.csResourceGroupName);
    archive.SerializeUI4("m_ulResourceId", &r.ulResourceId);
    archive.SerializeUI4("m_ulResourceType", &r.ulResourceType);
    archive.SerializeI4("m_rResourceVolume", &r.rResourceVolume);
    if (archive.IsLoading()) {
        module.RestoreFlags(solo, mute, wasMuted);
        // A stored mode above 3 becomes unset, which AddModule then turns into the document's
        // mode.
        module.SetDisplayMode(mode <= DISPLAY_MODE_BOTH ? static_cast<EDisplayMode>(mode) : DISPLAY_MODE_UNSET);
    }
}

void CMixerSection::Store(CLegacyArchiveWriter& archive) const {
    const CResourceMixerViewerDoc& d = m_document;
    // Each nested record starts with its own version word, which Load checks with ReadVersion
    // before reading the record.
    archive.WriteInt32(kVersion);
    archive.WriteInt32(d.m_bIsPropZoneCheckedInMenu);
    archive.WriteInt32(d.m_bIsBtnZoneCheckedInMenu);
    archive.WriteInt32(d.m_bIsMixerZoneCheckedInMenu);
    archive.WriteInt32(static_cast<std::int32_t>(d.PresetCount()));
    for (std::size_t p = 0; p < d.PresetCount(); ++p) {
        const CResourceMixerPreset& preset = *d.PresetAt(p);
        archive.WriteInt32(kVersion);
        archive.WriteString(preset.Name());
        archive.WriteInt32(static_cast<std::int32_t>(preset.LineCount()));
        for (std::size_t l = 0; l < preset.LineCount(); ++l) {
            const CMixerLineDoc& line = *preset.LineAt(l);
            archive.WriteInt32(kVersion);
            archive.WriteString(line.Name());
            archive.WriteInt32(line.m_bMixerLineIsVisible);
            archive.WriteInt32(line.m_nVolumeSliderPos);
            archive.WriteInt32(line.m_bMuted);
            archive.WriteInt32(line.m_bLineLinked);
            archive.WriteInt32(static_cast<std::int32_t>(line.Modules().size()));
            for (const CMixerModuleDoc* module : line.Modules()) {
                archive.WriteInt32(kVersion);
                archive.WriteInt32(module->Solo());
                archive.WriteInt32(module->Mute());
                archive.WriteInt32(module->WasMutedBeforeSolo());
                archive.WriteUInt32(module->DisplayMode());
                const SMixerResource& r = module->Resource();
                archive.WriteInt32(kVersion);
                // The four texts go in this fixed order, which LoadModule reads back the same way.
                for (const std::string* text : {&r.csCreationTime, &r.csResourceName, &r.csResourceInfo,
                                                &r.csResourceGroupName})
                    archive.WriteString(*text);
                archive.WriteUInt32(r.ulResourceId);
                archive.WriteUInt32(r.ulResourceType);
                archive.WriteInt32(r.rResourceVolume);
            }
        }
    }
    // The current preset is stored last, by name, as an empty string when none is set.
    archive.WriteString(d.CurrentPreset() ? d.CurrentPreset()->Name() : std::string());
}

int CMixerSection::Load(CLegacyArchiveReader& archive) {
    CResourceMixerViewerDoc& d = m_document;
    // A nonzero load code from ReadVersion is returned as it is.
    if (const int r = ReadVersion(archive)) return r;
    std::int32_t count = 0;
    if (!archive.ReadInt32(&d.m_bIsPropZoneCheckedInMenu) || !archive.ReadInt32(&d.m_bIsBtnZoneCheckedInMenu) ||
        !archive.ReadInt32(&d.m_bIsMixerZoneCheckedInMenu) || !archive.ReadInt32(&count))
        return LOAD_FAILED;
    if (count < 0) return LOAD_FAILED;
    // A preset takes at least its version, an empty name and its line count.
    const std::uint32_t presets = Bounded(count, archive, 9);
    // A count the remaining bytes cannot hold fails the load instead of being shortened, so a
    // short or damaged stream creates no presets it cannot fill.
    if (presets != static_cast<std::uint32_t>(count)) return LOAD_FAILED;
    for (std::uint32_t i = 0; i < presets; ++i)
        if (const int r = LoadPreset(archive)) return r;
    std::string current;
    if (!archive.ReadString(&current)) return LOAD_FAILED;
    const int index = d.FindPresetIndex(current);
    d.SetCurrentPreset(index >= 0 ? d.PresetAt(static_cast<std::size_t>(index)) : nullptr);
    return LOAD_OK;
}

int CMixerSection::LoadPreset(CLegacyArchiveReader& archive) {
    if (const int r = ReadVersion(archive)) return r;
    // The preset is added to the document before its name is read, so a later failure in this call
    // leaves it in the document.
    CResourceMixerPreset& preset = *m_document.NewPreset();
    std::string name;
    std::int32_t count = 0;
    if (!archive.ReadString(&name) || !archive.ReadInt32(&count) || count < 0) return LOAD_FAILED;
    preset.SetName(name);
    // A line takes at least its version, an empty name and five numbers.
    if (Bounded(count, archive, 25) != static_cast<std::uint32_t>(count)) return LOAD_FAILED;
    for (std::int32_t i = 0; i < count; ++i)
        if (const int r = LoadLine(archive, preset)) return r;
    return LOAD_OK;
}

int CMixerSection::LoadLine(CLegacyArchiveReader& archive, CResourceMixerPreset& preset) {
    if (const int r = ReadVersion(archive)) return r;
    // Fields are read straight into the new line's members; a read failure returns with the line
    // already added to the preset.
    CMixerLineDoc& line = *preset.AddLine();
    std::int32_t count = 0;
    if (!archive.ReadString(&line.m_csMixerLineName) || !archive.ReadInt32(&line.m_bMixerLineIsVisible) ||
        !archive.ReadInt32(&line.m_nVolumeSliderPos) || !archive.ReadInt32(&line.m_bMuted) ||
        !archive.ReadInt32(&line.m_bLineLinked) || !archive.ReadInt32(&count) || count < 0)
        return LOAD_FAILED;
    // A module takes at least two versions, four flags, four empty texts and three numbers.
    if (Bounded(count, archive, 40) != static_cast<std::uint32_t>(count)) return LOAD_FAILED;
    for (std::int32_t i = 0; i < count; ++i)
        if (const int r = LoadModule(archive, preset, line)) return r;
    return LOAD_OK;
}

int CMixerSection::LoadModule(CLegacyArchiveReader& archive, CResourceMixerPreset& preset, CMixerLineDoc& line) {
    if (const int r = ReadVersion(archive)) return r;
    std::int32_t solo = 0, mute = 0, wasMuted = 0;
    std::uint32_t mode = 0;
    if (!archive.ReadInt32(&solo) || !archive.ReadInt32(&mute) || !archive.ReadInt32(&wasMuted) ||
        !archive.ReadUInt32(&mode))
        return LOAD_FAILED;
    // The resource block has a second version word, matching the one Store writes before the
    // texts.
    if (const int r = ReadVersion(archive)) return r;
    SMixerResource resource;
    for (std::string* text : {&resource.csCreationTime, &resource.csResourceName, &resource.csResourceInfo,
                              &resource.csResourceGroupName})
        if (!archive.ReadString(text)) return LOAD_FAILED;
    if (!archive.ReadUInt32(&resource.ulResourceId) || !archive.ReadUInt32(&resource.ulResourceType) ||
        !archive.ReadInt32(&resource.rResourceVolume))
        return LOAD_FAILED;
    // The module is created only after every field was read, so a failed read creates no module.
    CMixerModuleDoc* module = preset.NewModule();
    module->Resource() = resource;
    module->RestoreFlags(solo, mute, wasMuted);
    module->SetDisplayMode(mode <= DISPLAY_MODE_BOTH ? static_cast<EDisplayMode>(mode) : DISPLAY_MODE_UNSET);
    // Indexing comes before AddModule, in the same order as SerializeLine's loading path.
    preset.IndexModule(module);
    line.AddModule(module, CMixerLineDoc::kAppend);
    return LOAD_OK;
}
