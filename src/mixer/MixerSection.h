#pragma once
// The mixer's part of a project file, in both forms: its presets, their lines and
// modules, the menu's zone choices and the current preset's name. Counts in a file
// never run a loop past the records it holds.

#include "base/ConfigArchive.h"
#include "base/LegacyArchive.h"

class CResourceMixerViewerDoc;
class CResourceMixerPreset;
class CMixerLineDoc;
class CMixerModuleDoc;

class CMixerSection {
public:
    explicit CMixerSection(CResourceMixerViewerDoc& document) : m_document(document) {}

    // XML, either way (the document emptied before loading); a load code.
    int Serialize(CConfigArchive& archive);
    void Store(CLegacyArchiveWriter& archive) const;
    // The binary form: 0, 2 for a record of another version (what was read before
    // stays), 3 for a damaged or cut block.
    int Load(CLegacyArchiveReader& archive);

private:
    void SerializePreset(CConfigArchive& archive, CResourceMixerPreset& preset);
    void SerializeLine(CConfigArchive& archive, CMixerLineDoc& line);
    void SerializeModule(CConfigArchive& archive, CMixerModuleDoc& module);
    int LoadPreset(CLegacyArchiveReader& archive);
    int LoadLine(CLegacyArchiveReader& archive, CResourceMixerPreset& preset);
    int LoadModule(CLegacyArchiveReader& archive, CResourceMixerPreset& preset, CMixerLineDoc& line);

    CResourceMixerViewerDoc& m_document;
};
