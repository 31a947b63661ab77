#pragma once
// Comma-separated values as RFC 4180 writes them: a field holding a comma, a
// double quote or a line break is quoted, its quotes doubled; rows end in CRLF.
// Text is passed through as it is (UTF-8).

#include <string>
#include <vector>

std::string CsvField(const std::string& text);
// The fields joined with commas, and the CRLF.
std::string CsvRow(const std::vector<std::string>& fields);
