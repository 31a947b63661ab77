/*
 * Reads a sound budget from JSON text into an SBudget and later turns its names into ids.
 * ParseBudget parses the text with ParseJson, then CBudgetReader walks the root object: it checks
 * the version first, refuses any unknown key with a suggested near key, and fills each rule,
 * stopping at the first fault it writes into the shared SBudgetError. On any fault after the text
 * is parsed the budget is reset to empty, so a caller never keeps a half-read one.
 * ResolveBudgetNames runs afterwards with the editor's lookup, gives each named entry an id and
 * reports the unknown name written earliest in the file.
 */
#include "guard/Budget.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/JsonValue.h"

std::string SBudgetError::Text() const
{
    if (place.line == 0)
        return source + ": " + message;
    return source + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": " + message;
}

std::optional<uint32_t> BudgetId(std::string_view name)
{
    // A length of 3 to 10 means "0x" and one to eight hex digits, so the value always fits 32
    // bits; "0x" alone or a name such as "Step" gives nullopt.
    if (name.size() < 3 || name.size() > 10 || name[0] != '0' || (name[1] != 'x' && name[1] != 'X'))
        return std::nullopt;
    uint32_t id = 0;
    for (const char c : name.substr(2)) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        // Each digit shifts the total one hex place, upper or lower case alike: "0x1F" gives 1,
        // then 1*16+15 = 31.
        id = id * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                 ? c - '0'
                                                 : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return id;
}

namespace {

// Every key the budget's top level allows; KnownKeys refuses any other and suggests the nearest of
// these.
constexpr std::array kTopKeys = {"version",        "maxVoicesAudible", "maxVoicesVirtual", "maxLoadedBytes",
                                 "maxEventsPerSecond", "events",       "forbiddenEvents",  "loads"};

SBudgetPlace PlaceOf(SJsonPlace place) { return {place.line, place.column}; }

// Edits (insertions, deletions, changes) between two keys, letters' case ignored.
size_t Distance(std::string_view a, std::string_view b)
{
    // A single row of the edit-distance table: row[j] holds the distance from a's first i letters
    // to b's first j, and diagonal keeps the previous row's value at j-1 before it is overwritten.
    // "evnts" to "events" gives 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The least of a deletion, an insertion and a substitution, the last free when the
            // letters match ignoring case.
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

size_t CommonPrefix(std::string_view a, std::string_view b)
{
    size_t length = 0;
    while (length < a.size() && length < b.size() &&
           std::tolower(static_cast<unsigned char>(a[length])) == std::tolower(static_cast<unsigned char>(b[length])))
        ++length;
    return length;
}

// The known key an unknown one was most likely meant to be: one it begins or
// that begins it, one sharing a long start ("maxPerMinute" for "maxPerSecond"),
// else one a few edits away; empty when none is near.
std::string NearKey(std::string_view key, const auto& known)
{
    // Candidates are tried in the known list's order and the first that passes is returned, not
    // the best: "maxPerMinute" against "maxPerSecond" shares 6 letters, and 6 >= max(6, 12/2), so
    // it is chosen.
    for (std::string_view candidate : known) {
        const size_t common = CommonPrefix(key, candidate);
        if ((key.size() >= 3 && common == std::min(key.size(), candidate.size())) ||
            common >= std::max<size_t>(6, key.size() / 2))
            return std::string(candidate);
    }
    std::string best;
    // Only distances up to max(2, size/3) are accepted: a 9-letter key takes up to 3 edits,
    // shorter keys up to 2. Ties keep the earlier candidate, since the test is strictly less.
    size_t bestDistance = std::max<size_t>(2, key.size() / 3) + 1;
    for (std::string_view candidate : known)
        if (const size_t distance = Distance(key, candidate); distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    return best;
}

// Fills the caller's SBudget and SBudgetError by reference; each check returns false through Fail
// and every caller returns at once on false, so only the first fault is reported.
class CBudgetReader {
public:
    CBudgetReader(SBudget& budget, SBudgetError& error) : m_budget(budget), m_error(error) {}

    bool Read(const CJsonValue& root)
    {
        if (!root.IsObject())
            return Fail(root.Place(), "a budget object ({...}) expected");
        const CJsonValue* version = root.Find("version");
        if (!version)
            return Fail(root.Place(), "version missing: a budget says which version of the file it is (" +
                                          std::to_string(kBudgetVersion) + ")");
        // Uint64 gives nullopt for anything but a whole number from 0, and such a version then
        // fails the equality below.
        const std::optional<uint64_t> number = version->Uint64();
        // A larger number is told apart from a malformed one, so the message can say the file is
        // newer than this build.
        if (number && *number > static_cast<uint64_t>(kBudgetVersion))
            return Fail(version->Place(), "version " + std::to_string(*number) +
                                              " is newer than this build reads (" + std::to_string(kBudgetVersion) +
                                              "): a later Quorvel reads it");
        // The optional compares with a value, so nullopt or any other number, such as 0, fails
        // here.
        if (number != static_cast<uint64_t>(kBudgetVersion))
            return Fail(version->Place(), "version: " + std::to_string(kBudgetVersion) + " expected");
        // All top-level keys are checked before any value is read, so an unknown key is reported
        // even when a bad value comes before it.
        if (!KnownKeys(root, "", kTopKeys))
            return false;
        for (const SJsonMember& member : root.Members()) {
            const std::string& key = member.key;
            const CJsonValue& value = member.value;
            // "version" has no branch below and stays read = true, since it was checked above.
            bool read = true;
            if (key == "maxVoicesAudible")
                read = Whole(value, key, m_budget.maxVoicesAudible);
            else if (key == "maxVoicesVirtual")
                read = Whole(value, key, m_budget.maxVoicesVirtual);
            else if (key == "maxLoadedBytes")
                read = Whole(value, key, m_budget.maxLoadedBytes);
            else if (key == "maxEventsPerSecond")
                read = Whole(value, key, m_budget.maxEventsPerSecond);
            else if (key == "events")
                read = Limits(value, key, "an event", "maxPerSecond", m_budget.eventRates);
            else if (key == "loads")
                read = Limits(value, key, "a bank or resource", "maxPerMinute", m_budget.loadRates);
            else if (key == "forbiddenEvents")
                read = Forbidden(value, key);
            if (!read)
                return false;
        }
        return true;
    }

private:
    bool Fail(SJsonPlace place, std::string message)
    {
        m_error.place = PlaceOf(place);
        m_error.message = std::move(message);
        return false;
    }

    // known is any range whose items compare with string_view: kTopKeys or the one-key array of
    // Limits; path prefixes the message and is empty at the top level.
    bool KnownKeys(const CJsonValue& object, const std::string& path, const auto& known)
    {
        for (const SJsonMember& member : object.Members()) {
            if (std::find(known.begin(), known.end(), std::string_view(member.key)) != known.end())
                continue;
            std::string message = (path.empty() ? "" : path + ": ") + "unknown key \"" + member.key + "\"";
            if (const std::string near = NearKey(member.key, known); !near.empty())
                message += " (did you mean \"" + near + "\"?)";
            return Fail(member.keyPlace, message);
        }
        return true;
    }

    template <typename Number>
    bool Whole(const CJsonValue& value, const std::string& path, Number& out)
    {
        const std::optional<uint64_t> number = value.Uint64();
        if (!number)
            return Fail(value.Place(), path + ": a whole number from 0 up expected");
        // Number is either an optional<uint64_t> rule or a uint64_t limit, so the value is stored
        // whole.
        out = *number;
        return true;
    }

    // A name not empty and not given before in the same list.
    bool Name(const std::string& name, SJsonPlace place, const std::string& path, const char* what,
              const auto& earlier)
    {
        if (name.empty())
            return Fail(place, path + ": " + what + "'s name or id expected, not \"\"");
        // Two spellings of one id count as duplicates: "0x0A" and "0x000a" both give 10. A name
        // and the id of the same object are not caught, since names are not resolved yet.
        for (const SNamedEntry& entry : earlier)
            if (entry.name == name || (BudgetId(name) && BudgetId(name) == BudgetId(entry.name)))
                return Fail(place, path + ": \"" + name + "\" given twice (first at " +
                                       std::to_string(entry.place.line) + ":" +
                                       std::to_string(entry.place.column) + ")");
        return true;
    }

    bool Limits(const CJsonValue& value, const std::string& path, const char* what, const char* limitKey,
                std::vector<SNamedLimit>& out)
    {
        if (!value.IsObject())
            return Fail(value.Place(), path + ": an object of " + what + "'s name or id to its limit expected");
        // Each entry's object allows only the one limit key, such as "maxPerSecond" for events.
        const std::array known = {limitKey};
        for (const SJsonMember& member : value.Members()) {
            // out holds only the entries read so far, so a duplicate is reported at its second
            // place, citing the first.
            if (!Name(member.key, member.keyPlace, path, what, out))
                return false;
            // Paths read like events."Step gravel", so a bad limit is reported as events."Step
            // gravel".maxPerSecond.
            const std::string entryPath = path + ".\"" + member.key + "\"";
            if (!member.value.IsObject())
                return Fail(member.value.Place(),
                            entryPath + ": {\"" + std::string(limitKey) + "\": a whole number} expected");
            if (!KnownKeys(member.value, entryPath, known))
                return false;
            const CJsonValue* limit = member.value.Find(limitKey);
            if (!limit)
                return Fail(member.value.Place(), entryPath + ": " + limitKey + " missing");
            SNamedLimit entry;
            entry.name = member.key;
            entry.place = PlaceOf(member.keyPlace);
            if (!Whole(*limit, entryPath + "." + limitKey, entry.limit))
                return false;
            out.push_back(std::move(entry));
        }
        return true;
    }

    bool Forbidden(const CJsonValue& value, const std::string& path)
    {
        if (!value.IsArray())
            return Fail(value.Place(), path + ": an array of events' names or ids expected");
        for (size_t i = 0; i < value.Items().size(); ++i) {
            const CJsonValue& item = value.Items()[i];
            const std::string itemPath = path + "[" + std::to_string(i) + "]";
            if (!item.IsString())
                return Fail(item.Place(), itemPath + ": an event's name or id in quotes expected");
            if (!Name(item.String(), item.Place(), itemPath, "an event", m_budget.forbiddenEvents))
                return false;
            // id stays nullopt until ResolveBudgetNames.
            m_budget.forbiddenEvents.push_back(SNamedEntry{item.String(), PlaceOf(item.Place()), std::nullopt});
        }
        return true;
    }

    SBudget& m_budget;
    SBudgetError& m_error;
};

// Orders places by line, then by column within a line.
bool Before(SBudgetPlace a, SBudgetPlace b) { return a.line != b.line ? a.line < b.line : a.column < b.column; }

}  // namespace

bool ParseBudget(std::string_view text, const std::string& source, SBudget& budget, SBudgetError& error)
{
    // Both outputs are reset first, so a reused SBudget or error never keeps a previous read's
    // values.
    budget = SBudget();
    error = SBudgetError{source, {}, {}};
    CJsonValue root;
    SJsonError jsonError;
    if (!ParseJson(text, root, jsonError)) {
        error.place = PlaceOf(jsonError.place);
        error.message = jsonError.expected + " expected";
        return false;
    }
    budget.source = source;
    if (CBudgetReader(budget, error).Read(root))
        return true;
    // The error keeps the place and message the reader wrote; only the budget is cleared.
    budget = SBudget();
    return false;
}

bool ReadBudgetFile(const std::string& path, SBudget& budget, SBudgetError& error)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    if (!file || file.bad()) {
        budget = SBudget();
        error = SBudgetError{path, {}, "cannot be read"};
        return false;
    }
    return ParseBudget(text.str(), path, budget, error);
}

bool ResolveBudgetNames(SBudget& budget, const BudgetNameLookup& lookup, SBudgetError& error)
{
    const SNamedEntry* firstUnknown = nullptr;
    const char* unknownWhat = "";
    const auto resolve = [&](SNamedEntry& entry, EBudgetName kind, const char* what) {
        // A written id is taken as it stands, without the lookup, so it resolves even when the
        // project lacks it.
        entry.id = BudgetId(entry.name);
        if (!entry.id)
            entry.id = lookup(kind, entry.name);
        // The lists are walked events, forbidden, loads, not in file order, so the earliest place
        // by Before is kept rather than the first unknown met; every entry is still resolved.
        if (!entry.id && (!firstUnknown || Before(entry.place, firstUnknown->place))) {
            // Points into the budget's vectors, which stay the same size through these loops.
            firstUnknown = &entry;
            unknownWhat = what;
        }
    };
    for (SNamedLimit& entry : budget.eventRates)
        resolve(entry, EBudgetName::Event, "event");
    for (SNamedEntry& entry : budget.forbiddenEvents)
        resolve(entry, EBudgetName::Event, "event");
    for (SNamedLimit& entry : budget.loadRates)
        resolve(entry, EBudgetName::Loaded, "bank or resource");
    if (!firstUnknown)
        return true;
    // The error names budget.source, so it points at the budget file and not the project.
    error = SBudgetError{budget.source, firstUnknown->place,
                         std::string("no ") + unknownWhat + " \"" + firstUnknown->name + "\" in the editor project"};
    return false;
}
