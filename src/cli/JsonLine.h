#pragma once
// One JSON object on one line, built field by field.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CJsonLine {
public:
    explicit CJsonLine(const char* kind) { Text("kind", kind); }
    // An object without a kind, to be a value inside another.
    CJsonLine() = default;
    CJsonLine& Text(const char* key, const std::string& value);
    CJsonLine& Int(const char* key, std::int64_t value);
    CJsonLine& Real(const char* key, double value);
    CJsonLine& Reals(const char* key, std::initializer_list<double> values);
    CJsonLine& Ints(const char* key, std::initializer_list<std::int64_t> values);
    // An object of whole numbers by name, in the order given.
    CJsonLine& IntObject(const char* key, const std::vector<std::pair<std::string, std::int64_t>>& values);
    // An object, or an array of objects, built the same way.
    CJsonLine& Object(const char* key, const CJsonLine& value);
    CJsonLine& Objects(const char* key, const std::vector<CJsonLine>& values);
    // The object as it stands.
    std::string Text() const { return m_text + "}"; }
    // Prints the object as one line of the tool's output.
    void Print();

private:
    void Key(const char* key);
    std::string m_text = "{";
};
