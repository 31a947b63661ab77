// Budget files read to their rules, refused with the place of their first fault,
// and their names resolved against an editor project.

#include "guard/Budget.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Wraps the given members after a leading version 1 member, so each case passes the version check
// and any non-empty `members` must start with a comma. `{"version": 1` is 13 characters, so a key
// written after ", " opens at column 16, which is where the unknown-key errors below point.
std::string Budget(const std::string& members) { return "{\"version\": 1" + members + "}"; }

}  // namespace

// Reads the demo budget from the source tree and checks each numeric rule, then the per-event
// limits, forbidden events and per-load limits in the order the file writes them. Each name also
// keeps the line and column it was written at.
TEST(Budget, AFileReadsToItsRulesKeepingNamesAsWrittenInOrder)
{
    SBudget budget;
    SBudgetError error;
    // QUORVEL_SOURCE_DIR is joined to the path by string-literal concatenation, so it has to
    // expand to a literal.
    ASSERT_TRUE(ReadBudgetFile(QUORVEL_SOURCE_DIR "/demo/budget.json", budget, error)) << error.Text();
    EXPECT_EQ(budget.maxVoicesAudible, 48u);
    EXPECT_EQ(budget.maxVoicesVirtual, 200u);
    EXPECT_EQ(budget.maxLoadedBytes, 268435456u);
    EXPECT_EQ(budget.maxEventsPerSecond, 500u);
    ASSERT_EQ(budget.eventRates.size(), 2u);
    EXPECT_EQ(budget.eventRates[0].name, "Step gravel");
    EXPECT_EQ(budget.eventRates[0].limit, 20u);
    // The recorded place is what ResolveBudgetNames later quotes when a name is unknown.
    EXPECT_EQ(budget.eventRates[0].place.line, 8);
    EXPECT_EQ(budget.eventRates[0].place.column, 5);
    // A hex id stays as the text written here; it becomes a number only during resolution.
    EXPECT_EQ(budget.eventRates[1].name, "0x00020002");
    EXPECT_EQ(budget.eventRates[1].limit, 10u);
    ASSERT_EQ(budget.forbiddenEvents.size(), 1u);
    EXPECT_EQ(budget.forbiddenEvents[0].name, "Music stinger");
    EXPECT_EQ(budget.forbiddenEvents[0].place.line, 11);
    EXPECT_EQ(budget.forbiddenEvents[0].place.column, 23);
    ASSERT_EQ(budget.loadRates.size(), 2u);
    EXPECT_EQ(budget.loadRates[0].name, "Theme combat");
    EXPECT_EQ(budget.loadRates[0].limit, 4u);
    EXPECT_EQ(budget.loadRates[1].name, "0x00010001");
    EXPECT_EQ(budget.loadRates[1].limit, 2u);
    // Reading alone leaves each id empty; ResolveBudgetNames fills it later.
    EXPECT_FALSE(budget.eventRates[0].id) << "names wait for the project";
}

// An absent numeric rule stays an empty optional, so it differs from an explicit 0. The full
// uint64 range is accepted. Empty objects and arrays give empty lists, version may come last, and
// a limit of 0 is kept.
TEST(Budget, RulesLeftOutAreNotChecked)
{
    struct Case {
        std::string text;
        // audible and bytes are the expected optionals, with nullopt meaning the rule was not
        // given.
        std::optional<uint64_t> audible, bytes;
        size_t events, forbidden, loads;
    };
    for (const Case& c : {
             Case{Budget(""), std::nullopt, std::nullopt, 0, 0, 0},
             Case{Budget(R"(,"maxVoicesAudible": 0)"), 0u, std::nullopt, 0, 0, 0},
             Case{Budget(R"(,"maxLoadedBytes": 18446744073709551615)"), std::nullopt, UINT64_MAX, 0, 0, 0},
             Case{Budget(R"(,"events": {}, "forbiddenEvents": [], "loads": {})"), std::nullopt, std::nullopt, 0, 0, 0},
             Case{R"({"forbiddenEvents": ["a", "b", "0x1"], "version": 1})", std::nullopt, std::nullopt, 0, 3, 0},
             Case{Budget(R"(,"loads": {"Bank A": {"maxPerMinute": 0}}, "events": {"x": {"maxPerSecond": 1}})"),
                  std::nullopt, std::nullopt, 1, 0, 1},
         }) {
        SBudget budget;
        SBudgetError error;
        // The file name is only used to prefix error text.
        ASSERT_TRUE(ParseBudget(c.text, "budget.json", budget, error)) << c.text << ": " << error.Text();
        EXPECT_EQ(budget.maxVoicesAudible, c.audible) << c.text;
        // No case sets maxVoicesVirtual or maxEventsPerSecond, so both must stay empty in every
        // case.
        EXPECT_FALSE(budget.maxVoicesVirtual) << c.text;
        EXPECT_EQ(budget.maxLoadedBytes, c.bytes) << c.text;
        EXPECT_FALSE(budget.maxEventsPerSecond) << c.text;
        EXPECT_EQ(budget.eventRates.size(), c.events) << c.text;
        EXPECT_EQ(budget.forbiddenEvents.size(), c.forbidden) << c.text;
        EXPECT_EQ(budget.loadRates.size(), c.loads) << c.text;
    }
}

TEST(Budget, AFaultyFileIsRefusedWithThePlaceOfItsFirstFault)
{
    struct Case {
        std::string text;
        // The complete error text expected from SBudgetError::Text().
        const char* error;
    };
    for (const Case& c : {
             Case{"", "budget.json:1:1: a value expected"},
             Case{"{\"version\": 1,\n  \"maxVoicesAudible\": 4 8}", "budget.json:2:25: ',' or '}' expected"},
             Case{"[1]", "budget.json:1:1: a budget object ({...}) expected"},
             Case{"{\"maxVoicesAudible\": 48}",
                  "budget.json:1:1: version missing: a budget says which version of the file it is (1)"},
             Case{"{\"version\": 2}",
                  "budget.json:1:13: version 2 is newer than this build reads (1): a later Quorvel reads it"},
             Case{"{\"version\": 0}", "budget.json:1:13: version: 1 expected"},
             Case{"{\"version\": \"1\"}", "budget.json:1:13: version: 1 expected"},
             Case{"{\"version\": 1.0}", "budget.json:1:13: version: 1 expected"},
             Case{"{\"version\": 1,\n  \"maxVoicesAudible\": -1}",
                  "budget.json:2:23: maxVoicesAudible: a whole number from 0 up expected"},
             Case{Budget(R"(, "maxVoicesVirtual": 2.5)"),
                  "budget.json:1:36: maxVoicesVirtual: a whole number from 0 up expected"},
             Case{Budget(R"(, "maxLoadedBytes": 1e9)"),
                  "budget.json:1:34: maxLoadedBytes: a whole number from 0 up expected"},
             Case{Budget(R"(, "maxLoadedBytes": 18446744073709551616)"),
                  "budget.json:1:34: maxLoadedBytes: a whole number from 0 up expected"},
             Case{Budget(R"(, "maxEventsPerSecond": "500")"),
                  "budget.json:1:38: maxEventsPerSecond: a whole number from 0 up expected"},
             Case{Budget(R"(, "maxEventsPerSecond": null)"),
                  "budget.json:1:38: maxEventsPerSecond: a whole number from 0 up expected"},
             Case{Budget(R"(, "maxVoices": 48)"),
                  "budget.json:1:16: unknown key \"maxVoices\" (did you mean \"maxVoicesAudible\"?)"},
             Case{Budget(R"(, "maxLoadedByte": 48)"),
                  "budget.json:1:16: unknown key \"maxLoadedByte\" (did you mean \"maxLoadedBytes\"?)"},
             Case{Budget(R"(, "forbidenEvents": [])"),
                  "budget.json:1:16: unknown key \"forbidenEvents\" (did you mean \"forbiddenEvents\"?)"},
             Case{Budget(R"(, "colour": "red")"), "budget.json:1:16: unknown key \"colour\""},
             Case{Budget(R"(, "events": [])"),
                  "budget.json:1:26: events: an object of an event's name or id to its limit expected"},
             Case{Budget(R"(, "events": {"Step": 20})"),
                  "budget.json:1:35: events.\"Step\": {\"maxPerSecond\": a whole number} expected"},
             Case{Budget(R"(, "events": {"Step": {}})"), "budget.json:1:35: events.\"Step\": maxPerSecond missing"},
             Case{Budget(R"(, "events": {"Step": {"maxPerMinute": 3}})"),
                  "budget.json:1:36: events.\"Step\": unknown key \"maxPerMinute\" (did you mean \"maxPerSecond\"?)"},
             Case{Budget(R"(, "events": {"Step": {"maxPerSecond": -3}})"),
                  "budget.json:1:52: events.\"Step\".maxPerSecond: a whole number from 0 up expected"},
             Case{Budget(R"(, "events": {"": {"maxPerSecond": 3}})"),
                  "budget.json:1:27: events: an event's name or id expected, not \"\""},
             Case{Budget(R"(, "events": {"0x10": {"maxPerSecond": 3}, "0x00000010": {"maxPerSecond": 4}})"),
                  "budget.json:1:56: events: \"0x00000010\" given twice (first at 1:27)"},
             Case{Budget(R"(, "loads": {"Bank A": {"maxPerSecond": 3}})"),
                  "budget.json:1:37: loads.\"Bank A\": unknown key \"maxPerSecond\" (did you mean \"maxPerMinute\"?)"},
             Case{Budget(R"(, "loads": "Bank A")"),
                  "budget.json:1:25: loads: an object of a bank or resource's name or id to its limit expected"},
             Case{Budget(R"(, "forbiddenEvents": "Debug beep")"),
                  "budget.json:1:35: forbiddenEvents: an array of events' names or ids expected"},
             Case{Budget(R"(, "forbiddenEvents": ["Debug beep", 7])"),
                  "budget.json:1:50: forbiddenEvents[1]: an event's name or id in quotes expected"},
             Case{Budget(R"(, "forbiddenEvents": ["Debug beep", "Debug beep"])"),
                  "budget.json:1:50: forbiddenEvents[1]: \"Debug beep\" given twice (first at 1:36)"},
         }) {
        SBudget budget;
        SBudgetError error;
        // The same fresh budget per case shows that a refused parse leaves no source and no list
        // behind.
        EXPECT_FALSE(ParseBudget(c.text, "budget.json", budget, error)) << c.text;
        EXPECT_EQ(error.Text(), c.error) << c.text;
        EXPECT_TRUE(budget.source.empty() && budget.forbiddenEvents.empty()) << "nothing of a refused budget is kept";
    }
}

// A file that cannot be opened is named with no line or column, since no text was read.
TEST(Budget, AFileThatCannotBeReadSaysSo)
{
    SBudget budget;
    SBudgetError error;
    EXPECT_FALSE(ReadBudgetFile("/nonexistent/budget.json", budget, error));
    EXPECT_EQ(error.Text(), "/nonexistent/budget.json: cannot be read");
}

// BudgetId takes "0x" or "0X" followed by one to eight hex digits in either case. No digits, nine
// digits, a non-hex digit, a missing prefix or a plain name all give no id, so that text is
// treated as a name.
TEST(Budget, IdsAreWrittenAsHexOfUpToEightDigits)
{
    EXPECT_EQ(BudgetId("0x00020002"), 0x00020002u);
    EXPECT_EQ(BudgetId("0XfFfFfFfF"), 0xFFFFFFFFu);
    EXPECT_EQ(BudgetId("0x1"), 1u);
    for (const char* name : {"0x", "0x123456789", "0x12g4", "1234", "x12", "Step gravel", ""})
        EXPECT_FALSE(BudgetId(name)) << name;
}

TEST(Budget, NamesResolveThroughTheProjectAndTheFirstUnknownIsNamedWithItsPlace)
{
    const std::map<std::string, uint32_t> events = {{"Step gravel", 0x00020001}, {"Music stinger", 0x00040003}};
    const std::map<std::string, uint32_t> loaded = {{"Theme combat", 0x00040002}, {"Step gravel", 0x00020001}};
    // The lookup searches the event map for EBudgetName::Event and the loaded map for every other
    // kind. Unknown names return nullopt.
    const BudgetNameLookup project = [&](EBudgetName kind, const std::string& name) -> std::optional<uint32_t> {
        const auto& names = kind == EBudgetName::Event ? events : loaded;
        const auto found = names.find(name);
        return found == names.end() ? std::nullopt : std::optional<uint32_t>(found->second);
    };
    SBudget budget;
    SBudgetError error;
    ASSERT_TRUE(ReadBudgetFile(QUORVEL_SOURCE_DIR "/demo/budget.json", budget, error)) << error.Text();
    // Resolution fills each rule's id, either from hex text directly or by asking the lookup for a
    // name.
    ASSERT_TRUE(ResolveBudgetNames(budget, project, error)) << error.Text();
    EXPECT_EQ(budget.eventRates[0].id, 0x00020001u);
    // "0x00020002" resolves even though neither map holds it.
    EXPECT_EQ(budget.eventRates[1].id, 0x00020002u) << "an id needs no name in the project";
    EXPECT_EQ(budget.forbiddenEvents[0].id, 0x00040003u);
    EXPECT_EQ(budget.loadRates[0].id, 0x00040002u);
    EXPECT_EQ(budget.loadRates[1].id, 0x00010001u);

    // Every case parses cleanly but names something the project lacks. The error picks the first
    // unknown by its place in the file, not by which list holds it. In case two, forbiddenEvents
    // comes before the misspelt "Step gravle", so "Debug beep" at 2:21 is reported; case three
    // reverses the order. The map lookup is exact, so "step gravel" is unknown.
    struct Case {
        std::string text;
        const char* error;
    };
    for (const Case& c : {
             // An event's name is not a resource's: each list asks for its own kind.
             Case{Budget(",\n\"loads\": {\"Music stinger\": {\"maxPerMinute\": 1}}"),
                  "budget.json:2:11: no bank or resource \"Music stinger\" in the editor project"},
             // The first in the file, whichever list it is in.
             Case{Budget(",\n\"forbiddenEvents\": [\"Debug beep\"],\n"
                         "\"events\": {\"Step gravle\": {\"maxPerSecond\": 1}}"),
                  "budget.json:2:21: no event \"Debug beep\" in the editor project"},
             Case{Budget(",\n\"loads\": {\"Bank Z\": {\"maxPerMinute\": 1}},\n\"forbiddenEvents\": [\"Debug beep\"]"),
                  "budget.json:2:11: no bank or resource \"Bank Z\" in the editor project"},
             Case{Budget(",\n\"events\": {\"Step gravel\": {\"maxPerSecond\": 1}, "
                         "\"step gravel\": {\"maxPerSecond\": 1}}"),
                  "budget.json:2:48: no event \"step gravel\" in the editor project"},
         }) {
        // The same budget and error are reused, each case parsed afresh before resolving.
        ASSERT_TRUE(ParseBudget(c.text, "budget.json", budget, error)) << c.text << ": " << error.Text();
        EXPECT_FALSE(ResolveBudgetNames(budget, project, error)) << c.text;
        EXPECT_EQ(error.Text(), c.error) << c.text;
    }
}
