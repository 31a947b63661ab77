// What the user types to name an inspector subject: an id in decimal or hex, or a
// name of the editor's project, exact before ignoring case, as a resource, an event
// or either; an event tied to the resource it plays, a resource to its play event.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/SoundInspection.h"

namespace {

namespace fs = std::filesystem;

// "Wind" and "wind" differ only in case; the stop and the duck act on resources
// without playing them.
constexpr const char* kProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<CueforgeProject formatVersion="1" name="inspect">
  <Group number="1" name="Ambience">
    <Resource number="1" name="Rain loop" type="1" volume="-393216"/>
    <Resource number="2" name="Wind" type="4" volume="0"/>
    <Event id="0x00010001" name="Ambience start" type="1" resource="0x00010001"/>
    <Event id="0x00010004" name="Ambience stop" type="2" resource="0x00010001"/>
    <Event id="0x00010005" name="wind" type="1" resource="0x00010002"/>
    <Event id="0x00010006" name="Duck" type="10" resource="0x00010002"/>
  </Group>
</CueforgeProject>
)";

struct SExpected {
    std::optional<std::uint32_t> resourceId;
    std::optional<std::uint32_t> eventId;
    std::string csName;
    std::string csError;  // when none is found
};

TEST(InspectSubjects, AreFoundByIdOrByNameAsTheyAreAskedFor) {
    const fs::path lcb = fs::path(::testing::TempDir()) / ("inspect-" + std::to_string(::getpid()) + ".lcb");
    std::ofstream(lcb, std::ios::binary) << kProject;
    CEditorLink link;
    ASSERT_EQ(link.Open(lcb.string()), 0) << link.LastError();
    CInspectSubjects named;
    named.Read(link, link.ReadGroups(true, [](const std::string&, bool) {}));
    fs::remove(lcb);
    CEditorLink closed;
    CInspectSubjects unnamed;
    unnamed.Read(closed, {});
    ASSERT_FALSE(named.Empty());
    ASSERT_TRUE(unnamed.Empty());

    using K = EInspectKind;
    struct Case {
        const CInspectSubjects& subjects;
        K kind;
        std::string text;
        SExpected expected;
    };
    const auto notFound = [](const std::string& error) { return SExpected{std::nullopt, std::nullopt, "", error}; };
    const Case cases[] = {
        // Ids, decimal or hex; a leading zero is no octal.
        {named, K::Any, "65537", {0x10001, 0x10001, "Rain loop", ""}},
        {named, K::Any, "0x10001", {0x10001, 0x10001, "Rain loop", ""}},
        {named, K::Any, "0X10002", {0x10002, 0x10005, "Wind", ""}},
        {named, K::Any, "010", {10, std::nullopt, "", ""}},
        {named, K::Any, "0x0000000A", {10, std::nullopt, "", ""}},
        // An id only an event has is the event's; a stop plays nothing, so it is tied to no resource.
        {named, K::Any, "0x10004", {std::nullopt, 0x10004, "Ambience stop", ""}},
        {named, K::Event, "0x10006", {std::nullopt, 0x10006, "Duck", ""}},
        {named, K::Event, "65537", {0x10001, 0x10001, "Ambience start", ""}},
        // An id the editor does not know is still a subject, of the kind asked for.
        {named, K::Resource, "0x10004", {0x10004, std::nullopt, "", ""}},
        {named, K::Event, "0x99999", {std::nullopt, 0x99999, "", ""}},
        {unnamed, K::Any, "131073", {0x20001, std::nullopt, "", ""}},
        // Names: exact, else ignoring case; exact before ignoring case whatever the kind.
        {named, K::Any, "Rain loop", {0x10001, 0x10001, "Rain loop", ""}},
        {named, K::Any, "RAIN LOOP", {0x10001, 0x10001, "Rain loop", ""}},
        {named, K::Event, "ambience START", {0x10001, 0x10001, "Ambience start", ""}},
        {named, K::Any, "Wind", {0x10002, 0x10005, "Wind", ""}},
        {named, K::Any, "wind", {0x10002, 0x10005, "wind", ""}},
        {named, K::Resource, "wind", {0x10002, 0x10005, "Wind", ""}},
        {named, K::Event, "WIND", {0x10002, 0x10005, "wind", ""}},
        {named, K::Any, "wIND", {0x10002, 0x10005, "Wind", ""}},
        // Not found: said which, and why.
        {named, K::Resource, "Ambience start", notFound("no resource named \"Ambience start\" in the editor project")},
        {named, K::Event, "Rain loop", notFound("no event named \"Rain loop\" in the editor project")},
        {named, K::Any, "Thunder", notFound("no resource or event named \"Thunder\" in the editor project")},
        {named, K::Any, "4294967296", notFound("no resource or event named \"4294967296\" in the editor project")},
        {named, K::Any, "0x", notFound("no resource or event named \"0x\" in the editor project")},
        {unnamed, K::Any, "Rain loop", notFound("\"Rain loop\" is not an id, and no editor project names resources or events")},
        {unnamed, K::Event, "Ambience start", notFound("\"Ambience start\" is not an id, and no editor project names events")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<SInspectSubject> found = c.subjects.Find(c.kind, c.text, &error);
        EXPECT_EQ(error, c.expected.csError);
        if (!c.expected.csError.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->resourceId, c.expected.resourceId);
        EXPECT_EQ(found->eventId, c.expected.eventId);
        EXPECT_EQ(found->csName, c.expected.csName);
    }
}

}  // namespace
