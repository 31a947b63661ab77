/*
 * Builds one JSON object as text. m_text starts as "{" and never holds the closing brace; Text
 * adds the brace to a copy, so fields can still be added after Text is called. Each adder writes
 * its key through Key and then appends its value.
 */
#include "cli/JsonLine.h"

#include "base/JsonText.h"
#include "cli/CliOutput.h"

#include <cmath>
#include <cstdio>

namespace {
std::string Number(double value) {
    if (!std::isfinite(value)) return "null";  // JSON has no NaN or infinity
    char text[40];
    // Keeps six significant digits: 0.1234567 becomes "0.123457".
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}
}  // namespace

void CJsonLine::Key(const char* key) {
    // A size above 1 means a field already follows the "{", so a comma is needed first.
    if (m_text.size() > 1) m_text += ',';
    m_text += '"';
    m_text += key;
    m_text += "\":";
}

CJsonLine& CJsonLine::Text(const char* key, const std::string& value) {
    Key(key);
    m_text += JsonString(value);
    return *this;
}

CJsonLine& CJsonLine::Int(const char* key, std::int64_t value) {
    Key(key);
    m_text += std::to_string(value);
    return *this;
}

CJsonLine& CJsonLine::Real(const char* key, double value) {
    Key(key);
    m_text += Number(value);
    return *this;
}

CJsonLine& CJsonLine::Reals(const char* key, std::initializer_list<double> values) {
    Key(key);
    m_text += '[';
    for (double v : values) {
        // No comma before the first element, which comes right after the bracket: {1, 2} gives
        // "[1,2]".
        if (m_text.back() != '[') m_text += ',';
        m_text += Number(v);
    }
    m_text += ']';
    return *this;
}

CJsonLine& CJsonLine::Ints(const char* key, std::initializer_list<std::int64_t> values) {
    Key(key);
    m_text += '[';
    for (std::int64_t v : values) {
        if (m_text.back() != '[') m_text += ',';
        m_text += std::to_string(v);
    }
    m_text += ']';
    return *this;
}

CJsonLine& CJsonLine::IntObject(const char* key, const std::vector<std::pair<std::string, std::int64_t>>& values) {
    Key(key);
    m_text += '{';
    for (const auto& [name, v] : values) {
        if (m_text.back() != '{') m_text += ',';
        m_text += JsonString(name) + ':' + std::to_string(v);
    }
    m_text += '}';
    return *this;
}

CJsonLine& CJsonLine::Object(const char* key, const CJsonLine& value) {
    Key(key);
    // value.Text() adds the nested object's closing brace.
    m_text += value.Text();
    return *this;
}

CJsonLine& CJsonLine::Objects(const char* key, const std::vector<CJsonLine>& values) {
    Key(key);
    m_text += '[';
    for (const CJsonLine& value : values) {
        if (m_text.back() != '[') m_text += ',';
        m_text += value.Text();
    }
    m_text += ']';
    return *this;
}

void CJsonLine::Print() { CCliOutput::Stdout().Line(Text()); }
