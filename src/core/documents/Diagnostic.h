#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/documents/Errors.h"

namespace tessaro {

enum class Severity { error, warning };

// What a reading, a rule or a check notices about a project's documents or the files it reads, in one shape for the
// whole core: where it is, how grave, and the text the user reads, which is the system's own and kept as it stands.
struct Diagnostic {
    std::string file{};       // the path or the name as the caller knows it
    std::size_t row = 0;      // a row of a document or a line of a text file, from 1; 0 for the file as a whole
    std::size_t column = 0;   // from 1, where there is one
    std::string attribute{};  // the row's attribute, or an element of pargen.xml; empty for none
    Severity severity = Severity::error;
    std::string message{};
    // The message says itself where it is ("Error in row 6 of DefFrameJ1939.xml: ..."), so that the text of its
    // failure has no line of place.
    bool placeInMessage = false;

    bool operator==(const Diagnostic&) const = default;
};

// "error", "warning".
std::string_view severityWord(Severity severity);

// A finding in a list, as check prints it: "FILE:ROW: error: MESSAGE", "FILE:LINE:COLUMN: warning: MESSAGE",
// "pargen.xml:BR_CAN: warning: MESSAGE" for an element, "FILE: error: MESSAGE" for the file as a whole,
// "warning: MESSAGE" for one that names no file (its message says where).
std::string findingLine(const Diagnostic& diagnostic);
// The same with the file's name in place of its path, for a list inside a window.
std::string findingLineByName(const Diagnostic& diagnostic);
// findingLine appended to out with its newline, for a writer of many: nothing is made on the way.
void appendFindingLine(std::string& out, const Diagnostic& diagnostic);

// A refusal at its place, as the imports say it: "FILE:LINE:COLUMN: MESSAGE".
std::string placedText(const Diagnostic& diagnostic);

// A line of a text file, inside a text that names the file: "line 12: MESSAGE".
std::string lineText(const Diagnostic& diagnostic);

// Where, for a person, on a line of its own: "FrameJ1939.xml, row 3, attribute PGN", "pargen.xml, element ID_CAN", or
// the file's name alone.
std::string placeText(const Diagnostic& diagnostic);

// The text of a failure that stops a reading, as the message boxes and the command line show it: the message, and
// the place on a second line unless the message says it.
std::string failureText(const Diagnostic& diagnostic);

// A failure of a document: what() is failureText of its diagnostic.
class DocumentError : public Error {
public:
    explicit DocumentError(Diagnostic diagnostic)
        : Error(failureText(diagnostic)), m_diagnostic(std::move(diagnostic)) {}
    const Diagnostic& diagnostic() const { return m_diagnostic; }

private:
    Diagnostic m_diagnostic;
};

// Where diagnostics go as they are made. A reader hands over one it may reuse at once, so a sink that keeps them
// copies.
class DiagnosticSink {
public:
    virtual ~DiagnosticSink() = default;
    virtual void add(const Diagnostic& diagnostic) = 0;
    // Whether warnings are wanted at all: a reader spares the sink what it would drop, and itself the making of it.
    virtual bool wantsWarnings() const { return true; }
};

// Keeps what it is given, in order.
class DiagnosticList : public DiagnosticSink {
public:
    void add(const Diagnostic& diagnostic) override { items.push_back(diagnostic); }

    bool hasErrors() const;

    std::vector<Diagnostic> items;
};

}  // namespace tessaro
