#include "core/documents/Diagnostic.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace tessaro {

namespace {

std::string fileName(const std::string& file) {
    return std::filesystem::path(file).filename().string();
}

// ":ROW" or ":ROW:COLUMN", ":ELEMENT" for an element, nothing for the file as a whole.
std::string placeSuffix(const Diagnostic& diagnostic) {
    if (diagnostic.row > 0) {
        std::string place = ":" + std::to_string(diagnostic.row);
        if (diagnostic.column > 0) place += ":" + std::to_string(diagnostic.column);
        return place;
    }
    return diagnostic.attribute.empty() ? std::string() : ":" + diagnostic.attribute;
}

// The line is measured first and written in one piece: check writes tens of thousands of them.
void appendFindingLineOf(std::string& out, std::string_view file, const Diagnostic& diagnostic,
                         std::string_view end = {}) {
    char row[24];
    char column[24];
    const std::size_t rowSize =
        diagnostic.row > 0 ? std::size_t(std::to_chars(row, row + sizeof row, diagnostic.row).ptr - row) : 0;
    const std::size_t columnSize =
        diagnostic.row > 0 && diagnostic.column > 0
            ? std::size_t(std::to_chars(column, column + sizeof column, diagnostic.column).ptr - column)
            : 0;
    const std::string_view element = diagnostic.row > 0 ? std::string_view() : std::string_view(diagnostic.attribute);
    const std::string_view severity = severityWord(diagnostic.severity);
    // A diagnostic of no file and no place (a map finding, whose message says where) starts with its severity.
    const std::size_t placeSize = file.size() + (rowSize > 0 ? 1 + rowSize : 0) +
                                  (columnSize > 0 ? 1 + columnSize : 0) + (element.empty() ? 0 : 1 + element.size());
    const std::size_t size =
        placeSize + (placeSize > 0 ? 2 : 0) + severity.size() + 2 + diagnostic.message.size() + end.size();
    const std::size_t start = out.size();
    out.resize(start + size);
    char* at = out.data() + start;
    const auto put = [&at](std::string_view piece) {
        // An empty piece (a map finding has no file) may have no data at all, which memcpy must not be given.
        if (piece.empty()) return;
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    put(file);
    if (rowSize > 0) {
        *at++ = ':';
        put({row, rowSize});
    }
    if (columnSize > 0) {
        *at++ = ':';
        put({column, columnSize});
    }
    if (!element.empty()) {
        *at++ = ':';
        put(element);
    }
    if (placeSize > 0) put(": ");
    put(severity);
    put(": ");
    put(diagnostic.message);
    put(end);
}

std::string findingLineOf(std::string_view file, const Diagnostic& diagnostic) {
    std::string line;
    appendFindingLineOf(line, file, diagnostic);
    return line;
}

}  // namespace

std::string_view severityWord(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}

std::string findingLine(const Diagnostic& diagnostic) {
    return findingLineOf(diagnostic.file, diagnostic);
}

void appendFindingLine(std::string& out, const Diagnostic& diagnostic) {
    appendFindingLineOf(out, diagnostic.file, diagnostic, "\n");
}

std::string findingLineByName(const Diagnostic& diagnostic) {
    return findingLineOf(fileName(diagnostic.file), diagnostic);
}

std::string placedText(const Diagnostic& diagnostic) {
    return diagnostic.file + placeSuffix(diagnostic) + ": " + diagnostic.message;
}

std::string lineText(const Diagnostic& diagnostic) {
    return "line " + std::to_string(diagnostic.row) + ": " + diagnostic.message;
}

std::string placeText(const Diagnostic& diagnostic) {
    std::string text = fileName(diagnostic.file);
    if (diagnostic.row > 0) {
        text += ", row " + std::to_string(diagnostic.row);
        if (!diagnostic.attribute.empty()) text += ", attribute " + diagnostic.attribute;
    } else if (!diagnostic.attribute.empty()) {
        text += ", element " + diagnostic.attribute;
    }
    return text;
}

std::string failureText(const Diagnostic& diagnostic) {
    if (diagnostic.placeInMessage || diagnostic.file.empty()) return diagnostic.message;
    return diagnostic.message + "\n" + placeText(diagnostic);
}

bool DiagnosticList::hasErrors() const {
    return std::any_of(items.begin(), items.end(),
                       [](const Diagnostic& diagnostic) { return diagnostic.severity == Severity::error; });
}

}  // namespace tessaro
