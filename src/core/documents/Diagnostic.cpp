#include "core/documents/Diagnostic.h"

#include <algorithm>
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

std::string findingLineOf(const std::string& file, const Diagnostic& diagnostic) {
    std::string line = file + placeSuffix(diagnostic);
    if (!line.empty()) line += ": ";
    line += severityWord(diagnostic.severity);
    line += ": ";
    return line + diagnostic.message;
}

}  // namespace

std::string_view severityWord(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}

std::string findingLine(const Diagnostic& diagnostic) {
    return findingLineOf(diagnostic.file, diagnostic);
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
