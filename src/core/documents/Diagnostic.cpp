#include "core/documents/Diagnostic.h"

#include <algorithm>
#include <charconv>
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

void appendNumber(std::string& out, std::size_t number) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void appendFindingLineOf(std::string& out, std::string_view file, const Diagnostic& diagnostic) {
    out += file;
    if (diagnostic.row > 0) {
        out += ':';
        appendNumber(out, diagnostic.row);
        if (diagnostic.column > 0) {
            out += ':';
            appendNumber(out, diagnostic.column);
        }
    } else if (!diagnostic.attribute.empty()) {
        out += ':';
        out += diagnostic.attribute;
    }
    out += ": ";
    out += severityWord(diagnostic.severity);
    out += ": ";
    out += diagnostic.message;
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
    appendFindingLineOf(out, diagnostic.file, diagnostic);
    out += '\n';
}

std::string findingLineByName(const Diagnostic& diagnostic) {
    return findingLineOf(fileName(diagnostic.file), diagnostic);
}

std::string placedText(const Diagnostic& diagnostic) {
    return diagnostic.file + placeSuffix(diagnostic) + ": " + diagnostic.message;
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
