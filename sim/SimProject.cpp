/*
 * Holds the project the simulated game plays, either a fixed sample built from a table or a
 * generated one of a chosen size, and writes it out as an editor project file. A single
 * function-local Project owns the groups plus an index from resource id to resource. The sample
 * fills it on first use; SimUseGeneratedProject replaces the groups and rebuilds the index.
 * SimEditorProjectXml walks the groups in order and writes them as XML, which
 * SimWriteEditorProject saves through a temporary file.
 */
#include "sim/SimProject.h"

#include <cstdio>
#include <fstream>
#include <unordered_map>
#include <utility>

namespace {

// Converts decibels to the fixed-point form with 16 fractional bits that lVolume holds: -6 dB
// gives -393216 and -4.5 dB gives -294912. The cast truncates toward zero.
constexpr std::int32_t Db(double db) { return static_cast<std::int32_t>(db * 65536.0); }

std::vector<SimGroup> BuildProject() {
    struct R {
        const char* name;
        std::uint32_t type;
        double db;
    };
    struct E {
        const char* name;
        std::uint32_t type;
        std::uint32_t resource;  // number inside the group
    };
    struct G {
        const char* name;
        std::vector<R> resources;
        std::vector<E> events;
    };
    // An event's resource field is a position in its group's resource list, counted from 1, not an
    // id; it is widened to an id below.
    const std::vector<G> groups = {
        {"Ambience",
         {{"Rain loop", 1, -6}, {"Wind gusts", 4, -9}, {"Forest birds", 2, -12}},
         {{"Ambience start", 1, 1}, {"Wind start", 1, 2}, {"Birds start", 1, 3}, {"Ambience stop", 2, 1}}},
        {"Footsteps",
         {{"Steps gravel", 4, -3}, {"Steps wood", 4, -3}, {"Steps water", 3, -4.5}},
         {{"Step gravel", 1, 1}, {"Step wood", 1, 2}, {"Step water", 1, 3}}},
        {"Weapons",
         {{"Sword swing", 1, 0}, {"Bow release", 1, -2}, {"Shield block", 7, -1}},
         {{"Attack sword", 1, 1}, {"Attack bow", 1, 2}, {"Block", 1, 3}}},
        {"Music",
         {{"Theme explore", 5, -10}, {"Theme combat", 5, -8}, {"Stinger", 6, -4}},
         {{"Music explore", 1, 1}, {"Music combat", 1, 2}, {"Music stinger", 1, 3}, {"Music stop", 3, 1}}},
        {"Voices",
         {{"Guard alert", 1, 0}, {"Merchant greet", 1, -2}, {"Crowd murmur", 2, -15}},
         {{"Guard shout", 1, 1}, {"Merchant hello", 1, 2}, {"Crowd start", 1, 3}, {"Volume duck", 10, 3}}},
    };
    std::vector<SimGroup> project;
    std::uint32_t number = 1;
    for (const G& g : groups) {
        SimGroup group{number, g.name, {}, {}};
        std::uint32_t r = 1;
        // Groups and the items inside each group are numbered from 1 in table order, so "Steps
        // water", third in the second group, gets 0x00020003. An event's resource becomes number
        // << 16 | position, so "Ambience stop" points to 0x00010001, the same resource as
        // "Ambience start".
        for (const R& res : g.resources) group.resources.push_back({number << 16 | r++, res.name, res.type, Db(res.db)});
        std::uint32_t e = 1;
        for (const E& ev : g.events) group.events.push_back({number << 16 | e++, ev.name, ev.type, number << 16 | ev.resource});
        project.push_back(std::move(group));
        ++number;
    }
    return project;
}

std::vector<SimGroup> GenerateProject(std::uint32_t groups, std::uint32_t resources) {
    std::vector<SimGroup> project;
    project.reserve(groups);
    for (std::uint32_t g = 1; g <= groups; ++g) {
        SimGroup group{g, "Group " + std::to_string(g), {}, {}};
        // The remainder goes one each to the first groups: 10 resources in 3 groups give 4, 3 and
        // 3.
        const std::uint32_t count = resources / groups + (g <= resources % groups ? 1 : 0);
        group.resources.reserve(count);
        group.events.reserve(count);
        for (std::uint32_t r = 1; r <= count; ++r) {
            const std::uint32_t id = g << 16 | r;
            const std::string name = std::to_string(g) + "." + std::to_string(r);
            // Types 1 to 7 and volumes from 0 to -23 dB in turn, so every column has variety.
            group.resources.push_back({id, "Resource " + name, 1 + r % 7, Db(-static_cast<double>(r % 24))});
            // Each event reuses its resource's id and plays that resource, so r = 8 yields a type
            // 2, -8 dB resource and an event with the same id.
            group.events.push_back({id, "Play " + name, 1, id});
        }
        project.push_back(std::move(group));
    }
    return project;
}

struct Project {
    explicit Project(std::vector<SimGroup> project) : groups(std::move(project)) { Index(); }

    std::vector<SimGroup> groups;
    // These pointers point into the groups' resource vectors and are valid only until groups
    // changes, so Index must run after every change. emplace keeps the first resource for a
    // duplicate id.
    std::unordered_map<std::uint32_t, const SimResource*> byResource;

    void Index() {
        byResource.clear();
        for (const SimGroup& g : groups)
            for (const SimResource& r : g.resources) byResource.emplace(r.ulId, &r);
    }
};

Project& TheProject() {
    // Built from the sample on the first call; later calls see whatever SimUseGeneratedProject
    // last installed.
    static Project project(BuildProject());
    return project;
}

// Escapes the characters that would end a double-quoted attribute value or start markup in the
// attributes written below.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Hex(std::uint32_t v) {
    char text[16];
    // Always prints 0x followed by eight uppercase hex digits, for example 0x00010001. Those ten
    // characters and the terminator fit the 16-byte buffer.
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

}  // namespace

const std::vector<SimGroup>& SimSampleProject() { return TheProject().groups; }

const SimResource* SimFindResource(std::uint32_t resourceId) {
    const auto& index = TheProject().byResource;
    const auto it = index.find(resourceId);
    return it == index.end() ? nullptr : it->second;
}

bool SimUseGeneratedProject(std::uint32_t groups, std::uint32_t resources, std::string* error) {
    // The group number occupies the upper 16 bits of every id, hence the 65535 limit.
    if (groups < 1 || groups > 0xFFFF) {
        *error = "the number of groups must be between 1 and 65535";
        return false;
    }
    if (resources < groups) {
        *error = "every group needs a resource: give at least as many resources as groups";
        return false;
    }
    // The largest group gets the rounded-up share, which must fit the lower 16 bits. 200000
    // resources in 3 groups give 66667 and are refused; in 4 groups they give 50000 and are
    // accepted.
    if ((resources + groups - 1) / groups > 0xFFFF) {
        *error = "at most 65535 resources fit in a group: give more groups";
        return false;
    }
    Project& project = TheProject();
    // The assignment replaces the vectors the old index pointed into, so Index runs right after
    // it.
    project.groups = GenerateProject(groups, resources);
    project.Index();
    return true;
}

std::string SimEditorProjectXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<CueforgeProject formatVersion=\"1\" name=\"Norv sample\">\n";
    // Reserves about 200 bytes per resource plus 1024 to limit reallocations for a large generated
    // project.
    xml.reserve(TheProject().byResource.size() * 200 + 1024);
    for (const SimGroup& g : SimSampleProject()) {
        xml += "  <Group number=\"" + std::to_string(g.ulNumber) + "\" name=\"" + Escape(g.csName) + "\">\n";
        // A resource is written by its number inside the group (its low 16 bits) and its volume as
        // the raw fixed-point integer. Events carry full hex ids.
        for (const SimResource& r : g.resources)
            xml += "    <Resource number=\"" + std::to_string(r.ulId & 0xFFFF) + "\" name=\"" + Escape(r.csName) +
                   "\" type=\"" + std::to_string(r.ulType) + "\" volume=\"" + std::to_string(r.lVolume) + "\"/>\n";
        for (const SimEvent& e : g.events)
            xml += "    <Event id=\"" + Hex(e.ulId) + "\" name=\"" + Escape(e.csName) + "\" type=\"" +
                   std::to_string(e.ulType) + "\" resource=\"" + Hex(e.ulResourceId) + "\"/>\n";
        xml += "  </Group>\n";
    }
    // The sound banks and the settings the simulated engine loads.
    for (std::uint32_t bank = 1; bank <= 7; ++bank)
        xml += "  <SoundData id=\"" + Hex(0x30000000u | bank) + "\" name=\"Sound bank " + std::to_string(bank) + "\"/>\n";
    xml += "  <Settings id=\"" + Hex(0x40000001u) + "\" name=\"Engine settings\"/>\n";
    xml += "</CueforgeProject>\n";
    return xml;
}

bool SimWriteEditorProject(const std::string& path, std::string* error) {
    // The XML goes to path + ".tmp" and is renamed onto path only after a successful flush, so a
    // failed write leaves the file at path untouched.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << SimEditorProjectXml();
        // flush returns the stream, which tests false if opening, writing or flushing failed. The
        // enclosing scope closes the file before the rename.
        if (!out.flush()) {
            if (error) *error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot replace " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
