/*
 * Keeps a pugixml document and a cursor into it. In store mode each Write call appends an element
 * under the current section; in load mode each Read call looks up a child of the current section
 * by name, in any letter case. EnterSection and LeaveSection move the cursor down and back up
 * through a stack of enclosing nodes, and they must be called in matching pairs, as CConfigSection
 * does. A section absent from a loaded file is only counted, so reads inside it return their
 * fallbacks while enters and leaves still balance.
 */
#include "base/ConfigArchive.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <strings.h>

#include "base/AtomicFile.h"

namespace {
constexpr const char* kTypeNamespace = "urn:schemas-microsoft-com:datatypes";

bool SameName(const char* a, const std::string& b) { return ::strcasecmp(a, b.c_str()) == 0; }

// Allows spaces, tabs and line breaks around the digits and a leading '+', and nothing else: "
// +42\n" gives 42, while "42x", "" or a value outside T's range fail.
template <class T>
bool ParseInteger(const std::string& text, T* value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    if (begin < end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, *value);
    return ec == std::errc() && ptr == end && begin != end;
}
}  // namespace

struct CConfigArchive::Impl {
    pugi::xml_document document;
    // The section being written or read; a null node in load mode until a document is parsed.
    pugi::xml_node current;
    // The enclosing sections, one per matched enter, restored by LeaveSection.
    std::vector<pugi::xml_node> stack;
    // How many sections entered in load mode were not found, counting nested ones entered after
    // them; while above zero, enters and leaves only change this count.
    int missingDepth = 0;
};

CConfigArchive::CConfigArchive(EMode mode) : m_eMode(mode), m_impl(std::make_unique<Impl>()) {
    if (mode == STORE) {
        // The dt prefix is declared on the root so that every value's dt:dt attribute is
        // namespace-qualified.
        m_impl->document.load_string("<?xml version='1.0' encoding='UTF-8'?><QUORVEL_CONFIG/>");
        pugi::xml_node root = m_impl->document.document_element();
        root.append_attribute("xmlns:dt") = kTypeNamespace;
        m_impl->current = root;
    }
}

CConfigArchive::~CConfigArchive() = default;

bool CConfigArchive::Load(const std::string& path) {
    return Parsed(m_impl->document.load_file(path.c_str()));
}

bool CConfigArchive::LoadText(const void* data, std::size_t size) {
    return Parsed(m_impl->document.load_buffer(data, size));
}

// Clearing the stack and the missing count puts reading back at the root, even if this archive had
// entered sections before.
bool CConfigArchive::Parsed(bool wellFormed) {
    if (!wellFormed || !m_impl->document.document_element()) return false;
    m_impl->current = m_impl->document.document_element();
    m_impl->stack.clear();
    m_impl->missingDepth = 0;
    return true;
}

std::string CConfigArchive::Text() const {
    std::ostringstream text;
    m_impl->document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

bool CConfigArchive::Save(const std::string& path, std::string* error) {
    const std::string text = Text();
    // errno is cleared first so that a failure which sets none is reported as "cannot be written"
    // rather than with a stale reason.
    errno = 0;
    if (!QvWriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()))) {
        if (error) *error = path + ": " + (errno ? std::strerror(errno) : "cannot be written");
        return false;
    }
    return true;
}

void CConfigArchive::EnterSection(const std::string& name, int index) {
    Impl& d = *m_impl;
    // Storing ignores index: each call appends a new child, so writing one name twice gives two
    // sections that a loader tells apart as index 0 and 1.
    if (m_eMode == STORE) {
        d.stack.push_back(d.current);
        d.current = d.current.append_child(name.c_str());
        return;
    }
    // Nothing deeper can exist inside a missing section; only the depth grows, so the matching
    // LeaveSection undoes just this call.
    if (d.missingDepth > 0) {
        ++d.missingDepth;
        return;
    }
    // index counts only element children of this name in any case: with children <A/><b/><a/>,
    // name "a" with index 1 enters the third.
    int seen = 0;
    for (pugi::xml_node child : d.current.children()) {
        if (child.type() != pugi::node_element || !SameName(child.name(), name)) continue;
        if (seen++ == index) {
            d.stack.push_back(d.current);
            d.current = child;
            return;
        }
    }
    // Not found: the cursor stays put and reads return fallbacks until the matching leave.
    ++d.missingDepth;
}

bool CConfigArchive::InMissingSection() const { return m_impl->missingDepth > 0; }

void CConfigArchive::LeaveSection() {
    Impl& d = *m_impl;
    if (d.missingDepth > 0) {
        --d.missingDepth;
        return;
    }
    if (d.stack.empty()) return;  // an unmatched leave changes nothing
    d.current = d.stack.back();
    d.stack.pop_back();
}

// Each value becomes its own element holding the text, entered and left like a section so the
// cursor ends where it started; reading looks only at the text, not at dt:dt.
void CConfigArchive::WriteValue(const std::string& name, const char* type, const std::string& text) {
    if (m_eMode != STORE) return;
    EnterSection(name);
    m_impl->current.append_attribute("dt:dt") = type;
    m_impl->current.text() = text.c_str();
    LeaveSection();
}

void CConfigArchive::WriteI4(const std::string& name, std::int32_t value) { WriteValue(name, "i4", std::to_string(value)); }

void CConfigArchive::WriteUI4(const std::string& name, std::uint32_t value) {
    WriteValue(name, "ui4", std::to_string(value));
}

void CConfigArchive::WriteR4(const std::string& name, float value) {
    char text[32];
    // Nine significant digits are enough for any float to read back as the same value.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    WriteValue(name, "r4", text);
}

void CConfigArchive::WriteString(const std::string& name, const std::string& value) {
    WriteValue(name, "string", value);
}

// Only the first matching child counts, so of two values written under one name the later is never
// read.
bool CConfigArchive::ValueText(const std::string& name, std::string* text) const {
    if (m_impl->missingDepth > 0 || !m_impl->current) return false;
    for (pugi::xml_node child : m_impl->current.children()) {
        if (child.type() != pugi::node_element || !SameName(child.name(), name)) continue;
        *text = child.text().as_string();
        return true;
    }
    return false;
}

std::int32_t CConfigArchive::ReadI4(const std::string& name, std::int32_t fallback) const {
    std::string text;
    std::int32_t value;
    return ValueText(name, &text) && ParseInteger(text, &value) ? value : fallback;
}

std::uint32_t CConfigArchive::ReadUI4(const std::string& name, std::uint32_t fallback) const {
    std::string text;
    std::uint32_t value;
    return ValueText(name, &text) && ParseInteger(text, &value) ? value : fallback;
}

float CConfigArchive::ReadR4(const std::string& name, float fallback) const {
    std::string text;
    if (!ValueText(name, &text)) return fallback;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Falls back when no number starts the text or when it reads as infinity or NaN.
    return end != text.c_str() && std::isfinite(value) ? value : fallback;
}

std::string CConfigArchive::ReadString(const std::string& name, const std::string& fallback) const {
    std::string text;
    return ValueText(name, &text) ? text : fallback;
}

void CConfigArchive::SerializeI4(const std::string& name, std::int32_t* value) {
    // The current value is the fallback, so an entry missing from the file leaves the variable
    // unchanged.
    if (IsLoading()) *value = ReadI4(name, *value);
    else WriteI4(name, *value);
}

void CConfigArchive::SerializeUI4(const std::string& name, std::uint32_t* value) {
    if (IsLoading()) *value = ReadUI4(name, *value);
    else WriteUI4(name, *value);
}

void CConfigArchive::SerializeR4(const std::string& name, float* value) {
    if (IsLoading()) *value = ReadR4(name, *value);
    else WriteR4(name, *value);
}

void CConfigArchive::SerializeString(const std::string& name, std::string* value) {
    if (IsLoading()) *value = ReadString(name, *value);
    else WriteString(name, *value);
}
