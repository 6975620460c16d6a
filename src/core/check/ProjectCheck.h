#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/documents/Diagnostic.h"
#include "core/map/MapFormats.h"

namespace tessaro {

// Applies the editors' rules at OK to the documents of the project folder, and reports the build's failures and
// what the build would leave out or cut. Errors: what an editor would refuse or what stops the build. Warnings:
// what the build drops, cuts to its field's width, or maps twice, and values outside the editors' choices. With a
// signal database (the file given, else signals.dbc in the project or the tool folder), also warnings for the
// signals that are swapped, partly fed or not one value, placed at the definition that feeds them, and for the
// database's malformed lines, placed at their line. Throws tessaro::Error when the database cannot be read.
// Each finding's file is the document's path, its row the row of a table document (from 1) or the line of the
// database, its attribute the element of pargen.xml; neither for the document as a whole.
// The findings go to the sink one by one as they are made, in the order above: a sink that keeps one copies it.
void checkProject(const std::string& projectFolder, DiagnosticSink& sink, const std::string& toolFolder = {},
                  const std::optional<std::string>& databaseFile = std::nullopt);
// The same, kept in a list.
std::vector<Diagnostic> checkProject(const std::string& projectFolder, const std::string& toolFolder = {},
                                     const std::optional<std::string>& databaseFile = std::nullopt);

// The findings after the map's in its findings list (findingTable), numbered on from them, about no one frame, each
// as check prints it with the document's name: "DefFrameJ1939.xml:2: warning: ...".
void appendCheckFindings(MapTable& table, const std::vector<Diagnostic>& findings);

}  // namespace tessaro
