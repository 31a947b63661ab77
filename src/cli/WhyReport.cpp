/*
 * Resolves what the user typed against the inspect subjects read from the editor project. On a
 * miss, it writes the error and up to five near names to stderr. PrintWhy prints an inspection's
 * verdict and its steps, either as aligned text in one write or as one JSON object. WhyExitCode
 * maps the verdict to the tool's exit status. NearNames ranks names that contain the typed text
 * first (distance 0), then names within a bounded edit distance.
 */
#include "cli/WhyReport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/JsonLine.h"
#include "cli/TextTable.h"
#include "shell/QuorvelDoc.h"
#include "viewers/CellText.h"

namespace {

// The steps' columns: the step (as wide as the house's tags), its state, when it was
// last seen true.
constexpr std::size_t kStepWidth = 8;
constexpr std::size_t kStateWidth = 7;
constexpr std::size_t kTimeWidth = 12;

// Casting to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Letters to add, drop or change to make one text the other, ignoring case; stops
// counting past limit (anything above it is as far as limit + 1).
std::size_t EditDistance(const std::string& a, const std::string& b, std::size_t limit) {
    // The edit distance is at least the difference in length, so a gap wider than limit cannot
    // fit. EditDistance compares bytes exactly; NearNames passes text that is already lowercased.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
    // One row of the usual table; diagonal holds the previous row's value at j-1 before it is
    // overwritten. For example, "kat" against "cat" ends at 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t least = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
            least = std::min(least, row[j]);
        }
        // No value in a later row can drop below the smallest in this one, so once that smallest
        // passes limit, the result cannot come back under it.
        if (least > limit) return limit + 1;
    }
    return row[b.size()];
}

// Gives "name (resource X, event Y)", or just the ids when the name is empty; each id present is
// added in hex.
std::string SubjectText(const SInspectSubject& subject) {
    std::string ids;
    if (subject.resourceId) ids += "resource " + ShortHexCell(*subject.resourceId);
    if (subject.eventId) ids += (ids.empty() ? "" : ", ") + std::string("event ") + ShortHexCell(*subject.eventId);
    return subject.csName.empty() ? ids : subject.csName + " (" + ids + ")";
}

}  // namespace

std::vector<std::string> NearNames(const std::vector<std::string>& names, const std::string& text, std::size_t max) {
    const std::string typed = Lower(text);
    // A slip of a letter or two in a short name, more in a long one.
    const std::size_t limit = std::max<std::size_t>(2, typed.size() / 4);
    std::vector<std::pair<std::size_t, const std::string*>> near;  // by distance; holding it counts as 0
    for (const std::string& name : names) {
        const std::string lower = Lower(name);
        const std::size_t distance = lower.find(typed) != std::string::npos ? 0 : EditDistance(lower, typed, limit);
        if (distance <= limit) near.emplace_back(distance, &name);
    }
    // The sort is stable, so names at the same distance keep the order in which they were given.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> best;
    for (const auto& [distance, name] : near) {
        if (best.size() == max) break;
        // Duplicate names are kept once; a max of 0 gives an empty list.
        if (std::find(best.begin(), best.end(), *name) == best.end()) best.push_back(*name);
    }
    return best;
}

std::optional<SInspectSubject> FindWhySubject(CQuorvelDoc& document, EInspectKind kind, const std::string& text) {
    CInspectSubjects subjects;
    // Reads the subjects afresh on every call; EditorLink() is dereferenced, so the editor link
    // must already be open.
    subjects.Read(*document.EditorLink(), document.EditorGroups());
    std::string error;
    std::optional<SInspectSubject> subject = subjects.Find(kind, text, &error);
    if (subject) return subject;
    std::string near;
    // Adds up to five names in the form ` (near: "a", "b")` after the error.
    for (const std::string& name : NearNames(subjects.Names(kind), text, 5))
        near += (near.empty() ? " (near: \"" : ", \"") + name + "\"";
    if (!near.empty()) near += ")";
    // Goes straight to stderr, not through CCliOutput, which the printing in this file uses.
    std::fprintf(stderr, "quorvel-cli: %s%s\n", error.c_str(), near.c_str());
    return std::nullopt;
}

void PrintWhy(const SInspectSubject& subject, const SInspection& inspection, bool json) {
    if (json) {
        CJsonLine about;
        if (subject.resourceId) about.Int("resource", *subject.resourceId);
        if (subject.eventId) about.Int("event", *subject.eventId);
        about.Text("name", subject.csName);
        std::vector<CJsonLine> steps;
        for (const SInspectStepResult& step : inspection.steps) {
            CJsonLine line;
            line.Text("step", InspectStepName(step.eStep))
                .Text("state", InspectStateName(step.eState))
                .Text("text", step.csText);
            // "at" appears only for steps that were seen true at some time.
            if (step.seenMs) line.Text("at", LocalClockText(*step.seenMs, true));
            steps.push_back(std::move(line));
        }
        CJsonLine("why")
            .Object("subject", about)
            .Text("verdict", VerdictKindName(inspection.verdict.eKind))
            .Text("reason", inspection.verdict.csReason)
            .Objects("steps", steps)
            .Print();
        return;
    }
    // The verdict and every step as one write: nothing comes between them.
    std::string text = SubjectText(subject) + ": " + inspection.verdict.csReason + "\n";
    // Each line is the step, its state, and its time, padded to 8, 7 and 12 characters, followed
    // by the step's free text.
    for (const SInspectStepResult& step : inspection.steps) {
        std::string line;
        AppendTextCell(&line, InspectStepName(step.eStep), kStepWidth);
        AppendTextCell(&line, InspectStateName(step.eState), kStateWidth);
        AppendTextCell(&line, step.seenMs ? LocalClockText(*step.seenMs, true) : "-", kTimeWidth);
        text += line + step.csText + "\n";
    }
    CCliOutput::Stdout().Lines(text);
}

int WhyExitCode(EVerdictKind kind) {
    switch (kind) {
    case EVerdictKind::Audible: return CLI_OK;
    case EVerdictKind::Silent:
    case EVerdictKind::NotPlaying: return CLI_SILENT;
    case EVerdictKind::Unknown: return CLI_VERDICT_UNKNOWN;
    }
    // Reached only for a value outside the four enumerators.
    return CLI_VERDICT_UNKNOWN;
}
