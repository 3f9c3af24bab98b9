// Rows of comma-separated values as RFC 4180 writes them: fields joined by
// commas, rows ended by CR LF, a field in double quotes when it holds a
// comma, a quote, a CR or an LF (or always, where the reader expects every
// field quoted), a quote inside doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class CsvQuoting { WHERE_NEEDED, EVERY_FIELD };

// One row, its CR LF included.
std::string csv_row(const std::vector<std::string>& fields, CsvQuoting quoting);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD,
// as the JSON report does: names need not be UTF-8, and CSV readers expect
// it.
std::string valid_utf8(std::string_view text);
